#include "game/autoplay/MatchRunner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/core/ContentError.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/RecordedInputSource.h"
#include "engine/platform/App.h"
#include "engine/prefs/PrefStore.h"
#include "game/Bootstrap.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/FreshDataDir.h"
#include "game/autoplay/MatchLog.h"
#include "game/autoplay/ReplayFile.h"
#include "game/autoplay/StateHash.h"
#include "game/save/SavedKeys.h"
#include "game/ui/UIManager.h"

using namespace engine;

namespace Zandrel {

namespace {
constexpr int kMaxTries = 10;  // levels played per level to win, at most

// The saved keys a run starts from; a replay restores them.
void SnapshotPrefs(const PrefStore& prefs, ReplayFile& r) {
  constexpr int32_t kMissing = std::numeric_limits<int32_t>::min();
  for (const IntKey& k : keys::kRunInts)
    if (const int32_t v = prefs.GetInt(k.name, kMissing); v != kMissing) r.intPrefs[k.name] = v;
  for (const FloatKey& k : keys::kRunFloats)
    if (const float v = prefs.GetFloat(k.name, NAN); !std::isnan(v)) r.floatPrefs[k.name] = v;
}

bool HaveDisplay() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* s = std::getenv(v); s && *s) return true;
  return false;
}

void RestorePrefs(PrefStore& prefs, const ReplayFile& r) {
  for (auto& [k, v] : r.intPrefs) prefs.SetInt(k, v);
  for (auto& [k, v] : r.floatPrefs) prefs.SetFloat(k, v);
}
}  // namespace

int MatchRunner::Run(const RunOptions& options) {
  // A replay brings its own seed and options (and so its own world).
  RunOptions c = options;
  const bool replaying = !c.replay.empty();
  ReplayFile replay;
  if (replaying) {
    replay = ReplayFile::Load(c.replay);
    c.seed = replay.seed;
    c.scene = replay.scene;
    c.playNow = replay.playNow;
    c.autoplay = replay.autoplay;
    c.levels = replay.levels;
    c.app.width = replay.width;
    c.app.height = replay.height;
    c.ads = replay.ads;
    // Watched in a window where there is a display, unless asked for headless.
    c.app.headless = options.app.headless || !HaveDisplay();
  }
  std::unique_ptr<FreshDataDir> fresh;
  if (replaying || c.dataDir.empty()) {
    fresh = std::make_unique<FreshDataDir>();
    Paths::SetDataDir(fresh->path());
  }

  App app(c.app);
  World& world = app.world();
  Bootstrap(world, c.Boot());
  // A replay runs at the size the run was drawn at: touches are pixels.
  const int pixelWidth = app.pixelWidth(), pixelHeight = app.pixelHeight();

  ReplayFile out;
  if (auto* prefs = world.GetService<PrefStore>()) {
    if (replaying) RestorePrefs(*prefs, replay);
    else SnapshotPrefs(*prefs, out);
  }
  world.LoadSceneNow(c.scene);
  if (c.playNow) {
    UIManager* ui = UIManager::Instance();
    if (!ui) throw ContentError("--play-now: the scene " + c.scene + " has no UIManager");
    ui->PlayNow();
  }

  InputRecorder recorder;
  if (!c.record.empty()) app.input().SetRecorder(&recorder);
  if (replaying) app.input().SetSource(std::make_unique<RecordedInputSource>(replay.input));
  else if (c.autoplay) app.input().SetSource(std::make_unique<AutoPlayer>(world, c.seed, AutoPlayer::Skill{}));

  MatchLog log(stdout, world);
  std::vector<double> frameTimes;
  bool uniform = true;
  int exit = kOk;
  long frame = 0;
  double levelSince = 0;
  int levelsSeen = 0;
  bool closed = false;  // a watched replay whose window was closed
  for (;;) {
    if (replaying) {
      if (frame >= replay.frames) break;
      if (!c.app.headless && app.quitRequested()) {
        closed = true;
        break;
      }
      app.StepPaced(replay.FrameTime(frame));
    } else {
      if (c.frames && frame >= *c.frames) break;
      if (!c.record.empty() && frame >= ReplayFile::kMaxFrames) break;  // longer is no replay
      if (c.seconds && world.time().realtimeSinceStartup >= *c.seconds - 1e-9) break;
      if (!c.app.headless && app.quitRequested()) break;
      app.Step();
      // Frame times are kept only for a recording, and only once they vary.
      const double dt = world.time().unscaledDeltaTime;
      if (!c.record.empty()) {
        if (uniform && dt != c.app.headlessFrameTime) {
          uniform = false;
          frameTimes.assign(static_cast<size_t>(frame), c.app.headlessFrameTime);
        }
        if (!uniform) frameTimes.push_back(dt);
      }
    }
    ++frame;
    log.AfterFrame(world);
    const double now = world.time().realtimeSinceStartup;
    if (log.levelsFinished() != levelsSeen) {
      levelsSeen = log.levelsFinished();
      levelSince = now;
    }
    if (replaying) continue;
    // Levels are won through: a loss retries the level and does not count,
    // up to a bound for a court the player cannot win at all.
    if (log.resultShown() && (log.playerWins() >= c.levels || log.levelsFinished() >= kMaxTries * c.levels)) break;
    if (now - levelSince > c.levelTimeout) {
      std::printf("no result after %.0f s of play\n", c.levelTimeout);
      exit = kNoResult;
      break;
    }
  }

  log.PrintSummary();
  const std::string hash = StateHash::Hex(StateHash::Of(world));
  if (!c.app.headless && !c.screenshot.empty()) app.Step(true, c.screenshot);  // after the hash: it adds a frame
  std::printf("state hash %s\n", hash.c_str());
  if (!c.record.empty()) {
    out.seed = c.seed;
    out.scene = c.scene;
    out.playNow = c.playNow;
    out.autoplay = c.autoplay;
    out.levels = c.levels;
    out.ads = c.ads;
    out.width = pixelWidth;
    out.height = pixelHeight;
    out.frames = frame;
    if (uniform) out.frameTime = c.app.headlessFrameTime;
    else out.frameTimes = frameTimes;
    out.hash = hash;
    out.input = recorder.events();
    out.Save(c.record);
    std::printf("recorded %ld frames to %s\n", frame, c.record.c_str());
  }
  if (closed) {
    std::printf("replay: stopped at frame %ld of %ld, the window was closed; the final state was not checked\n", frame,
                replay.frames);
  } else if (replaying) {
    if (hash == replay.hash) {
      std::printf("replay: the same final state as the recording\n");
    } else {
      std::printf("replay: the final state differs from the recording (recorded %s)\n", replay.hash.c_str());
      exit = kReplayDiffers;
    }
  }
  std::fflush(stdout);
  return exit;
}

}  // namespace Zandrel
