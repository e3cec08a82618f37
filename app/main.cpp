// zandrel: plays the game (in a window, or headless), and hosts the tools.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "app/Modules.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace {

// SDL's per-user preference folder for org "zandrel", app "zandrel".
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/zandrel/zandrel";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/zandrel/zandrel";
  return "zandrel-data";
}

int RunHeadless(engine::World& world, const RunOptions& o) {
  constexpr double kStep = 1.0 / 60.0;
  long frames = o.frames.value_or(-1);
  if (o.seconds) frames = static_cast<long>(*o.seconds / kStep + 0.5);
  if (frames < 0) frames = 600;
  for (long i = 0; i < frames; ++i) world.Frame(kStep);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Zandrel: a one-on-one throwing duel."};
  RunOptions o;
  app.add_flag("--headless", o.headless, "Run without a window or sound, on a simulated clock");
  app.add_option("--seconds", o.seconds, "Stop after this many seconds (simulated when headless)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  app.add_option("--seed", o.seed, "Seed of the shared random generator");
  app.add_option("--data-dir", o.dataDir, "Folder for saved data (default: the per-user data folder)");
  app.add_option("--scene", o.scene, "Scene to load from content/scenes")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  engine::Paths::SetDataDir(o.dataDir.empty() ? DefaultDataDir() : o.dataDir);
  RegisterComponents();
  try {
    engine::World world;
    InstallServices(world, o);
    world.LoadSceneNow(o.scene);
    return RunHeadless(world, o);
  } catch (const engine::ContentError& e) {
    engine::Log::Error(e.what());
    return 2;
  }
}
