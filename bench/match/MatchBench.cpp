// A seeded autoplay match, headless, in one process: how many simulated
// seconds it runs per wall-clock second, and what one game frame costs
// beside bare Bullet stepping the same bodies the same steps in the same
// run (the bodies mirrored at the start of each level). The autoplayer
// stands in for a player's finger: its throw solver is timed on its own and
// taken out of the game frame. So is the frame thread's wait for the
// outside services' stand-ins (a real ad network answers when it answers;
// the stand-in holds the frame to answer at its seeded moment).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/match/BareMirror.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/App.h"
#include "game/Bootstrap.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/FreshDataDir.h"
#include "game/autoplay/MatchLog.h"
#include "game/match/LevelManager.h"
#include "game/services/OutsideClients.h"
#include "game/ui/UIManager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times the source it wraps.
class TimedSource final : public engine::InputSource {
 public:
  explicit TimedSource(std::unique_ptr<engine::InputSource> inner) : inner_(std::move(inner)) {}
  void Poll(double realTime, std::vector<engine::InputEvent>& out) override {
    const auto t0 = Clock::now();
    inner_->Poll(realTime, out);
    seconds += Seconds(Clock::now() - t0);
  }
  double seconds = 0;

 private:
  std::unique_ptr<engine::InputSource> inner_;
};

void BM_AutoplayMatch(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  const int levels = static_cast<int>(state.range(0));
  const uint64_t seed = 7;

  double gameSeconds = 0, bareSeconds = 0, solverSeconds = 0, waitSeconds = 0, simulated = 0, wall = 0;
  long frames = 0, steps = 0, bodies = 0;
  for (auto _ : state) {
    Zandrel::FreshDataDir data;
    engine::Paths::SetDataDir(data.path());
    engine::AppOptions ao;
    ao.headless = true;
    engine::App app(ao);
    engine::World& w = app.world();
    Zandrel::Bootstrap(w, {.headless = true, .seed = seed});
    auto& physics = *w.GetService<engine::PhysicsWorld>();
    w.LoadSceneNow("game");
    Zandrel::UIManager::Instance()->PlayNow();
    auto timed = std::make_unique<TimedSource>(
        std::make_unique<Zandrel::AutoPlayer>(w, seed, Zandrel::AutoPlayer::Skill{}));
    TimedSource& solver = *timed;
    app.input().SetSource(std::move(timed));
    std::FILE* sink = std::fopen("/dev/null", "w");
    Zandrel::MatchLog log(sink, w);

    std::unique_ptr<match_bench::BareMirror> bare;
    const engine::SceneObject* mirroredLevel = nullptr;
    const auto start = Clock::now();
    while (!(log.levelsFinished() >= levels && log.resultShown()) && w.time().realtimeSinceStartup < 3000) {
      const long before = physics.stepCount();
      const double solverBefore = solver.seconds;
      const double waitBefore = Zandrel::StandInWaitSeconds(w);
      const auto t0 = Clock::now();
      app.Step();
      const auto t1 = Clock::now();
      const double solverFrame = solver.seconds - solverBefore;
      const double waitFrame = Zandrel::StandInWaitSeconds(w) - waitBefore;
      // Mirror the bodies again once a new court is in place.
      const engine::SceneObject* level = Zandrel::LevelManager::Instance()->currLoadedLevel.get();
      if (level != mirroredLevel) {
        bare = std::make_unique<match_bench::BareMirror>(w);
        mirroredLevel = level;
        bodies = bare->bodies();
      }
      const long n = physics.stepCount() - before;
      const auto t2 = Clock::now();
      for (long i = 0; i < n; ++i) bare->Step(w.time().fixedDeltaTime);
      const auto t3 = Clock::now();
      log.AfterFrame(w);
      gameSeconds += Seconds(t1 - t0) - solverFrame - waitFrame;
      solverSeconds += solverFrame;
      waitSeconds += waitFrame;
      bareSeconds += Seconds(t3 - t2);
      steps += n;
      ++frames;
    }
    wall += Seconds(Clock::now() - start);
    simulated += w.time().realtimeSinceStartup;
    std::fclose(sink);
  }
  state.counters["sim_s_per_wall_s"] = simulated / wall;
  state.counters["frame_us"] = gameSeconds / frames * 1e6;  // without the solver and the stand-ins' waits
  state.counters["solver_us"] = solverSeconds / frames * 1e6;
  state.counters["stand_in_wait_us"] = waitSeconds / frames * 1e6;
  state.counters["bare_physics_us"] = bareSeconds / frames * 1e6;
  state.counters["frame_over_bare"] = gameSeconds / bareSeconds;  // goal: at most 1.5
  state.counters["steps_per_frame"] = static_cast<double>(steps) / frames;
  state.counters["bodies"] = static_cast<double>(bodies);
  state.counters["frames"] = static_cast<double>(frames) / state.iterations();
}
BENCHMARK(BM_AutoplayMatch)->ArgName("levels")->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
