// zandrel: plays the game (in a window, or headless), and hosts the tools.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <regex>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/platform/App.h"
#include "game/Bootstrap.h"
#include "game/GameTrace.h"
#include "game/RunOptions.h"
#include "game/autoplay/MatchRunner.h"
#include "game/autoplay/ReplayFile.h"
#include "prefsdb/tool/PrefsTool.h"
#include "game/ui/UIManager.h"

namespace {

using Zandrel::RunOptions;

// An explicit frame count wins over seconds. The result 0 carries the meaning "until closed" on to
// App::Run, which is why Play has to catch a requested zero itself before running.
long FramesToRun(const RunOptions& o) {
  if (o.frames) return *o.frames;
  // Adding 0.5 before the cast rounds to the nearest frame: 0.01 s gives 0.6 + 0.5 = 1.1, so 1
  // frame, while 0.008 s gives 0.98, so 0 frames.
  if (o.seconds) return static_cast<long>(*o.seconds * 60.0 + 0.5);  // headless: 60 frames a second
  return o.app.headless ? 600 : 0;  // a window runs until closed
}

int Play(const RunOptions& o) {
  // Any one of the three options hands the whole run to MatchRunner, before an App exists here;
  // nothing below applies to such a run.
  if (o.autoplay || !o.record.empty() || !o.replay.empty()) return Zandrel::MatchRunner::Run(o);
  engine::App app(o.app);
  Zandrel::Bootstrap(app.world(), o.Boot());
  // The scene has to be loaded before the UIManager lookup below, which reports a missing instance
  // as a fault of that scene.
  app.world().LoadSceneNow(o.scene);
  if (o.playNow) {
    Zandrel::UIManager* ui = Zandrel::UIManager::Instance();
    if (!ui) throw engine::ContentError("--play-now: the scene " + o.scene + " has no UIManager");
    ui->PlayNow();
  }
  // Taken only in a window with --seconds and without --frames. The deadline is set after the
  // scene has loaded, so loading time does not eat into it.
  if (!o.app.headless && o.seconds && !o.frames) {
    // Windowed, seconds are wall-clock seconds.
    const double end = engine::App::MonotonicSeconds() + *o.seconds;
    while (!app.quitRequested() && engine::App::MonotonicSeconds() < end) app.Step();
    // The loop cannot know which step will be its last, so the picture takes one extra step, also
    // after the user has quit early.
    if (!o.screenshot.empty()) app.Step(true, o.screenshot);
    return 0;
  }
  // A windowed run limited by seconds has already returned, so seconds that count here are
  // simulated ones.
  const long frames = FramesToRun(o);
  // Asked for no frames at all: App::Run reads 0 as "until closed".
  if ((o.frames || o.seconds) && frames == 0) return 0;
  app.Run(frames, o.screenshot);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Zandrel: a one-on-one throwing duel."};
  RunOptions o;
  std::string window;
  bool noVsync = false;
  cli.add_flag("--headless", o.app.headless, "Run without a window or sound, on a simulated clock (1/60 s a frame)");
  // The optional stays empty when the option is absent, which lets Play tell "not given" from an
  // explicit 0.
  cli.add_option("--seconds", o.seconds, "Stop after this many seconds (simulated when headless)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seed", o.seed, "Seed of the shared random generator");
  cli.add_option("--data-dir", o.dataDir, "Folder for saved data (default: the per-user data folder)");
  cli.add_option("--scene", o.scene, "Scene to load from content/scenes")
      ->capture_default_str()
      ->check(CLI::Validator(
          [](std::string& s) {
            // CLI11 reads an empty string as acceptance and any other text as the error to show.
            return Zandrel::ReplayFile::IsSceneName(s) ? std::string() : "expected a scene name, e.g. game";
          },
          "NAME"));
  cli.add_option("--window", window, "Window size in pixels, WxH (default 540x960)")
      ->check(CLI::Validator(
          [](std::string& s) {
            // The whole text must match, with two to five digits a side and no leading zero:
            // 10x99999 passes, 5x960 does not. The sscanf after parsing relies on this, as it does
            // not check its own result.
            return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}")) ? std::string()
                                                                                     : "expected WxH, e.g. 540x960";
          },
          "WxH"));
  cli.add_flag("--fullscreen", o.app.fullscreen, "Fill the screen");
  cli.add_flag("--no-vsync", noVsync, "Do not wait for the display between frames");
  cli.add_option("--screenshot", o.screenshot, "After the last frame, write it to this PNG file");
  auto* prefs = cli.add_subcommand("prefs", "The typed per-player preference database: zandrel prefs help");
  // Arguments that prefs does not recognise are kept in remaining() for the tool to parse itself.
  // Options of the main command, such as --data-dir, therefore have to stand before the word
  // prefs.
  prefs->allow_extras()->prefix_command();
  cli.add_flag("--play-now", o.playNow, "Skip the tap-to-play screen: the match starts one second in");
  cli.add_flag("--trace", o.trace, "Print one line per game event on standard output");
  cli.add_flag("--autoplay", o.autoplay,
               "Play the player's side by scripted touches and print a match log; ends after --levels levels");
  cli.add_option("--levels", o.levels, "Levels to win with --autoplay (a loss retries the level and does not count)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--record", o.record, "Write the seed, options and input of this run to a replay file");
  cli.add_option("--replay", o.replay, "Run a replay file again from a fresh data folder: in a window at its own pace where there is a display, else (or with --headless) headless")
      ->check(CLI::ExistingFile);
  cli.add_option("--ads", o.ads, "Both ad networks: always fill, never fill, or flaky (empty loads and failures)")
      ->check(CLI::IsMember({"always", "never", "flaky"}));
  // The macro returns from main on a parse error or a help request, so the code below sees only
  // options that passed their checks.
  CLI11_PARSE(cli, argc, argv);
  Zandrel::GameTrace::SetEnabled(o.trace);
  o.app.vsync = !noVsync;
  if (!window.empty()) std::sscanf(window.c_str(), "%dx%d", &o.app.width, &o.app.height);

  // Set ahead of both the prefs tool and the game, so --data-dir holds for either.
  engine::Paths::SetDataDir(o.dataDir.empty() ? engine::App::DefaultDataDir() : std::filesystem::path(o.dataDir));
  if (prefs->parsed()) return RunPrefsTool(prefs->remaining(), std::cout, std::cerr);
  try {
    return Play(o);
  } catch (const engine::ContentError& e) {
    engine::Log::Error(e.what());
    // Exit code 2 sets content errors, such as --play-now on a scene without a UIManager, apart
    // from other exceptions, which give 1.
    return 2;
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    return 1;
  }
}
