#pragma once
// A run written down so it can be run again: the seed, the options that
// shape the run, the saved settings it started from, the real time of
// every frame, the input timeline (the input recorder's own JSON, embedded)
// and the hash of the state it ended in. Versioned JSON:
//   {"format": "zandrel-replay", "version": 1, "seed": 7,
//    "options": {"scene": "game", "playNow": true, "autoplay": true, "levels": 3,
//                "width": 540, "height": 960},
//    "prefs": {"ints": {"currLevel": 2}, "floats": {}},
//    "frames": 4210, "frameTime": 0.016666666666666666  (or "frameTimes": [...]),
//    "hash": "0123456789abcdef", "input": {"format": "zandrel-input", ...}}
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/input/InputEvents.h"

namespace Zandrel {

struct ReplayFile {
  static constexpr const char* kFormat = "zandrel-replay";
  static constexpr int kVersion = 1;
  // Six hours at 60 frames a second: a replay is a run, not an endless loop.
  static constexpr long kMaxFrames = 6L * 60 * 60 * 60;
  static constexpr double kMaxFrameTime = 10;

  // A scene is named like "game": a file of content/scenes, never a path.
  static bool IsSceneName(const std::string& name);

  uint64_t seed = 1;
  std::string scene = "game";
  bool playNow = false;
  bool autoplay = false;
  int levels = 1;
  int width = 540;
  int height = 960;
  std::string ads;  // the ad networks' mode; empty: as the scene says
  std::map<std::string, int32_t> intPrefs;
  std::map<std::string, float> floatPrefs;
  long frames = 0;
  double frameTime = 1.0 / 60.0;   // every frame, unless frameTimes is given
  std::vector<double> frameTimes;  // per frame (a windowed run)
  std::string hash;
  std::vector<engine::TimedInputEvent> input;

  // Throws std::runtime_error when the file cannot be written.
  void Save(const std::filesystem::path& file) const;
  // Throws engine::ContentError naming the file for anything that is not a
  // replay this build reads.
  static ReplayFile Load(const std::filesystem::path& file);
  static ReplayFile FromJson(const std::string& text, const std::string& source);
  std::string ToJson() const;

  double FrameTime(long frame) const {
    return frameTimes.empty() ? frameTime : frameTimes.at(static_cast<size_t>(frame));
  }
};

}  // namespace Zandrel
