#pragma once
// Runs the game for the tools that need a whole match: --autoplay (the
// player's side played by AutoPlayer), --record (the run written to a
// replay file) and --replay (a replay file run again: watched in a window
// at its recorded pace where there is a display, else headless). Prints the
// match log and, at the end, the hash of the final state.
//
// A run with none of --data-dir given, and every replay, starts from a
// fresh data folder, so the same seed and input reach the same state.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace Zandrel {

struct MatchRunConfig {
  bool headless = true;
  bool autoplay = false;
  int levels = 1;
  std::string record;  // file to write, or empty
  std::string replay;  // file to run, or empty
  uint64_t seed = 1;
  bool playNow = false;
  std::string scene = "game";
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  bool dataDirGiven = false;
  std::optional<long> frames;     // stop after this many frames
  std::optional<double> seconds;  // or this much real (simulated when headless) time
  double levelTimeout = 1200;     // simulated seconds a level may take
  std::string screenshot;         // windowed: one more frame, written here as PNG
  std::string ads;                // the ad networks' mode (a replay's own)
};

class MatchRunner {
 public:
  // Adds the services to a new world; the seed is the run's (a replay's own).
  using Install = std::function<void(engine::World& world, uint64_t seed, bool headless, const std::string& ads)>;

  enum Exit { kOk = 0, kNoResult = 3, kReplayDiffers = 4 };

  // Throws engine::ContentError for a bad replay file or scene content.
  static int Run(const MatchRunConfig& config, const Install& install);
};

}  // namespace Zandrel
