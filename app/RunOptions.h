#pragma once
// What the command line asked for.
#include <cstdint>
#include <optional>
#include <string>

struct RunOptions {
  bool headless = false;
  std::optional<double> seconds;
  std::optional<long> frames;
  uint64_t seed = 1;
  std::string dataDir;
  std::string scene = "game";
  bool playNow = false;
  bool trace = false;
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  std::string screenshot;
  bool autoplay = false;
  int levels = 1;
  std::string record;
  std::string replay;
  std::string ads;  // "always", "never", "flaky"; empty: as the scene says
};
