// Runs a scene in the engine's window (or headless) and reports, on one
// line, when the first frame was presented and the frame rate of the rest.
// The render benchmark starts it as a child process; it also serves for
// looking at a scene: render_demo --frames 120 --screenshot shot.png
#include <CLI/CLI.hpp>
#include <cstdio>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/platform/App.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/Bootstrap.h"
#include "game/ui/UIManager.h"

int main(int argc, char** argv) {
  // Read before argument parsing and engine start-up, so that first_frame_ms still covers both
  // when no positive --spawn-time is given.
  const double start = engine::App::MonotonicSeconds();
  CLI::App cli{"Runs a scene and reports its first frame and frame rate"};
  std::string scene = "widgets-demo", window = "540x960", screenshot, dataDir;
  long frames = 300;
  int msaa = 4;
  bool noVsync = false, headless = false, quiet = false, steady = false, playNow = false, simulatedClock = false;
  double spawnTime = 0;
  std::vector<std::string> keys;
  cli.add_option("--scene", scene);
  cli.add_option("--window", window, "WxH");
  cli.add_option("--frames", frames);
  cli.add_option("--msaa", msaa, "Samples a pixel of the window framebuffer (0: none)");
  cli.add_option("--screenshot", screenshot);
  cli.add_option("--data-dir", dataDir, "Folder for saved data (the game scene keeps its settings there)");
  cli.add_option("--spawn-time", spawnTime, "Monotonic seconds when the parent started this process");
  cli.add_flag("--no-vsync", noVsync);
  cli.add_flag("--headless", headless);
  cli.add_flag("--play-now", playNow, "The game scene: straight into the match, past the tap-to-play screen");
  cli.add_flag("--quiet", quiet);
  cli.add_flag("--simulated-clock", simulatedClock,
               "Every frame 1/60 s of simulated time, in a window too: the same pictures every run");
  cli.add_flag("--steady", steady, "Keep the confetti raining, for a constant load to measure");
  CLI11_PARSE(cli, argc, argv);
  int w = 540, h = 960;
  // Both numbers must be read: "540x960" converts two and passes, while "540" converts one and
  // exits with 2.
  if (std::sscanf(window.c_str(), "%dx%d", &w, &h) != 2) return 2;
  engine::Log::SetConsoleEnabled(!quiet);
  if (!dataDir.empty()) engine::Paths::SetDataDir(dataDir);

  try {
    engine::App app({.width = w, .height = h, .vsync = !noVsync, .msaaSamples = msaa, .headless = headless,
                     .title = "Zandrel demo", .simulatedClock = simulatedClock});
    Zandrel::Bootstrap(app.world(), {.headless = headless});
    app.world().LoadSceneNow(scene);
    if (steady)
      if (auto* o = app.world().FindByName("Confetti"))
        if (auto* ps = o->GetComponent<engine::ParticleSystem>()) {
          // A one-second loop with a single burst of 70 and no continuous rate replaces the
          // scene's own settings. Stop and Play then restart the system under them. A scene
          // without such an object runs unchanged.
          ps->loop = true;
          ps->duration = 1;
          ps->bursts = {{0, 70}};
          ps->rateOverTime = 0;
          ps->Stop(true);
          ps->Play();
        }
    if (playNow)
      if (auto* ui = Zandrel::UIManager::Instance()) ui->PlayNow();
    // One frame is stepped alone, and t0 is read after it, so the cost of the first frame stays
    // out of the frame rate.
    app.Step();
    const double first = app.firstPresentTime();
    const double t0 = engine::App::MonotonicSeconds();
    // Run's result, not the requested number, is what fps divides, and the printed total adds back
    // the frame stepped above: 299 gives frames=300.
    const long rest = app.Run(frames - 1, screenshot);
    const double t1 = engine::App::MonotonicSeconds();
    long meshes = 0;  // drawn objects, for a like-for-like run of the minimal program (--objects)
    for (engine::Component* comp : app.world().Components())
      if (auto* r = dynamic_cast<engine::MeshRenderer*>(comp); r && r->isActiveAndEnabled()) ++meshes;
    // RenderBench parses this line: the first three fields by name and in this order, then meshes=
    // by search. Renaming or reordering them makes its runs fail.
    std::printf("first_frame_ms=%.1f fps=%.1f frames=%ld meshes=%ld\n",
                (first - (spawnTime > 0 ? spawnTime : start)) * 1000, rest / (t1 - t0), rest + 1, meshes);
  } catch (const engine::ContentError& e) {
    // Content errors share exit code 2 with a malformed --window; other exceptions give 1.
    // RenderBench treats every code but 0 as a failed run.
    engine::Log::Error(e.what());
    return 2;
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    return 1;
  }
  return 0;
}
