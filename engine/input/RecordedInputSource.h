#pragma once
// Plays back a file written by InputRecorder, each event at its recorded time.
#include <filesystem>
#include <vector>

#include "engine/input/ScriptedInputSource.h"

namespace engine {

class RecordedInputSource : public InputSource {
 public:
  // Throws ContentError for a file that is not a readable recording.
  explicit RecordedInputSource(const std::filesystem::path& file);
  explicit RecordedInputSource(std::vector<TimedInputEvent> events);

  void Poll(double realTime, std::vector<InputEvent>& out) override { script_.Poll(realTime, out); }
  bool Finished() const { return script_.pending() == 0; }
  double EndTime() const { return script_.EndTime(); }

 private:
  ScriptedInputSource script_;
};

}  // namespace engine
