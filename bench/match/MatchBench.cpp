// A seeded autoplay match, headless, in one process: how many simulated
// seconds it runs per wall-clock second, and what one game frame costs
// beside bare Bullet doing the same physics in the same run. Before each
// frame the bare world is brought to the game's bodies as they are then
// (what takes part, shapes, poses, velocities, sleep, gravity, kinematic
// moves), untimed; then it steps as often as the game did, so both meet
// the same throws, hits and walking characters, and the ratio is what the
// engine adds around Bullet, not how busy the match is. The autoplayer
// stands in for a player's finger: its throw solver is timed on its own and
// taken out of the game frame. So is the frame thread's wait for the
// outside services' stand-ins (a real ad network answers when it answers;
// the stand-in holds the frame to answer at its seeded moment).
#include <benchmark/benchmark.h>

#include <algorithm>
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

    match_bench::BareMirror bare;
    const auto start = Clock::now();
    while (!(log.levelsFinished() >= levels && log.resultShown()) && w.time().realtimeSinceStartup < 3000) {
      bare.Sync(w);
      const double fixedBefore = w.time().fixedTime;
      const long before = physics.stepCount();
      const double solverBefore = solver.seconds;
      const double waitBefore = Zandrel::StandInWaitSeconds(w);
      const auto t0 = Clock::now();
      app.Step();
      const auto t1 = Clock::now();
      const double solverFrame = solver.seconds - solverBefore;
      const double waitFrame = Zandrel::StandInWaitSeconds(w) - waitBefore;
      const long n = physics.stepCount() - before;
      // The step the frame's ticks took (input or a script may change it
      // within the frame, before or after them).
      const double dt = n > 0 ? (w.time().fixedTime - fixedBefore) / static_cast<double>(n) : 0;
      bare.Follow(w, n, dt);
      for (long i = 0; i < n; ++i) {
        bare.PoseKinematic(i);
        const auto t2 = Clock::now();
        bare.Step(dt);
        bareSeconds += Seconds(Clock::now() - t2);
      }
      bodies = std::max(bodies, static_cast<long>(bare.objects()));
      log.AfterFrame(w);
      gameSeconds += Seconds(t1 - t0) - solverFrame - waitFrame;
      solverSeconds += solverFrame;
      waitSeconds += waitFrame;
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
  state.counters["bodies"] = static_cast<double>(bodies);  // most Bullet objects in the court at once
  state.counters["frames"] = static_cast<double>(frames) / state.iterations();
}
BENCHMARK(BM_AutoplayMatch)->ArgName("levels")->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
