#pragma once
// What the command line asked for: read once by the program, handed whole to
// the app shell (its window part), the bootstrap and the match runner.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/App.h"
#include "game/Bootstrap.h"

namespace Zandrel {

struct RunOptions {
  engine::AppOptions app;         // window size, fullscreen, vsync, headless
  std::optional<double> seconds;  // stop after this much real (simulated when headless) time
  std::optional<long> frames;     // or this many frames
  uint64_t seed = 1;
  std::string dataDir;  // empty: the per-user data folder (a match run: a fresh one)
  std::string scene = "game";
  bool playNow = false;
  bool trace = false;
  std::string screenshot;  // after the last frame, written here as PNG
  bool autoplay = false;
  int levels = 1;                // a match run ends when this many levels are won (a loss retries)
  std::string record;           // replay file to write, or empty
  std::string replay;           // replay file to run, or empty
  std::string ads;              // "always", "never", "flaky"; empty: as the scene says
  double levelTimeout = 1200;   // simulated seconds a level may take in a match run

  BootstrapOptions Boot() const { return {.headless = app.headless, .seed = seed, .ads = ads}; }
};

}  // namespace Zandrel
