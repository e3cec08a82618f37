#pragma once
// Keeps every event the Input service polls, with the real time of the poll,
// and writes the timeline to a versioned JSON file that RecordedInputSource
// plays back.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvents.h"

namespace engine {

class InputRecorder {
 public:
  static constexpr int kVersion = 1;
  static constexpr const char* kFormat = "zandrel-input";

  void Record(double realTime, const InputEvent& e) { events_.push_back({realTime, e}); }
  const std::vector<TimedInputEvent>& events() const { return events_; }
  void Clear() { events_.clear(); }

  // Throws std::runtime_error when the file cannot be written.
  void Save(const std::filesystem::path& file) const;

  static std::string ToJson(const std::vector<TimedInputEvent>& events);
  // Throws ContentError naming `source` for anything that is not a recording
  // this build can read.
  static std::vector<TimedInputEvent> FromJson(std::string_view text, const std::string& source);
  static std::vector<TimedInputEvent> Load(const std::filesystem::path& file);

 private:
  std::vector<TimedInputEvent> events_;
};

}  // namespace engine
