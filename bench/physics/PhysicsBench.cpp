// The physics layer against bare Bullet on the same court, in the same run:
// a fixed step with every report dispatched, a ground-probe ray and a
// slide-stop capsule overlap.
#include <benchmark/benchmark.h>

#include "bench/physics/BareCourt.h"
#include "bench/physics/OurCourt.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

namespace {

using court::BareCourt;
using court::OurCourt;

// Two seconds of simulated time at 0.02 s a step. The pushes at steps 0 and 50 fall in the
// warm-up, and timing starts on step 100, itself a push step.
constexpr int kWarmSteps = 100;

// Works for a court type that has a constructor taking the rigs flag and a Step method. Building
// and warming up stay outside the timed loop. The simulation runs on from one iteration to the
// next, so the mean includes the pushes of one step in 50.
template <class Court>
void Step(benchmark::State& state) {
  Court c(state.range(0) != 0);
  for (int i = 0; i < kWarmSteps; ++i) c.Step();
  for (auto _ : state) c.Step();
}

void BM_Step_Ours(benchmark::State& state) { Step<OurCourt>(state); }
void BM_Step_Bare(benchmark::State& state) { Step<BareCourt>(state); }
BENCHMARK(BM_Step_Ours)->ArgName("rigs")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step_Bare)->ArgName("rigs")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The ground probe: from a character's waist down one unit onto the ground layer.
const btVector3 kRayFrom(-2.5f, 0.5f, 0), kRayTo(-2.5f, -0.5f, 0);
// The slide-stop test: a character's capsule standing against the left platform.
const engine::vec3 kCapsule0(-4.6f, 2.2f, 0), kCapsule1(-4.6f, 3.2f, 0);

// The world stands still while timed, so the iterations repeat one query on the same state.
void BM_Raycast_Ours(benchmark::State& state) {
  OurCourt c(true);
  for (int i = 0; i < kWarmSteps; ++i) c.Step();
  engine::RaycastHit hit;
  for (auto _ : state) {
    // Length 1 downward from y = 0.5 ends at -0.5, the same segment the bare version gives by its
    // end points. The floor's top at y = 0 lies halfway.
    const bool found = c.physics().Raycast({kRayFrom.x(), kRayFrom.y(), kRayFrom.z()}, {0, -1, 0}, hit, 1,
                                           engine::LayerMask::Layer(court::kGroundLayer));
    benchmark::DoNotOptimize(found);
  }
}

void BM_Raycast_Bare(benchmark::State& state) {
  BareCourt c(true);
  for (int i = 0; i < kWarmSteps; ++i) c.Step();
  for (auto _ : state) {
    // The callback remembers the closest hit so far and cuts the ray short there, so a new one is
    // needed for each cast.
    btCollisionWorld::ClosestRayResultCallback cb(kRayFrom, kRayTo);
    cb.m_collisionFilterMask = btBroadphaseProxy::StaticFilter;  // the ground: the court's static boxes
    c.world().rayTest(kRayFrom, kRayTo, cb);
    benchmark::DoNotOptimize(cb.m_collisionObject);
  }
}
BENCHMARK(BM_Raycast_Ours);
BENCHMARK(BM_Raycast_Bare);

void BM_OverlapCapsule_Ours(benchmark::State& state) {
  OurCourt c(true);
  for (int i = 0; i < kWarmSteps; ++i) c.Step();
  engine::Collider* results[4];
  for (auto _ : state) {
    const int n = c.physics().OverlapCapsule(kCapsule0, kCapsule1, 0.3f, results, 4,
                                             engine::LayerMask::Layer(court::kGroundLayer));
    benchmark::DoNotOptimize(n);
  }
}

// Gathers up to four distinct objects touching the probe, to match the four-slot result array of
// the engine query.
struct Collect final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* found[4] = {};
  const btCollisionObject* me = nullptr;
  int count = 0;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    // A positive distance means the shapes are near but apart, so it does not count. The check on
    // count keeps writes inside found.
    if (cp.getDistance() > 0 || count == 4) return 0;
    // Bullet may pass the probe on either side of the pair, so the other object is picked by
    // comparing with me.
    const btCollisionObject* other = a->getCollisionObject() == me ? b->getCollisionObject() : a->getCollisionObject();
    // One pair can report several contact points; an object already listed is skipped.
    for (int i = 0; i < count; ++i)
      if (found[i] == other) return 0;
    found[count++] = other;
    return 0;
  }
};

void BM_OverlapCapsule_Bare(benchmark::State& state) {
  BareCourt c(true);
  for (int i = 0; i < kWarmSteps; ++i) c.Step();
  for (auto _ : state) {
    // The same capsule as the engine query's: its axis runs from 2.2 to 3.2, which gives length
    // 1.0 and centre y 2.7.
    btCapsuleShape shape(0.3f, 1.0f);
    btCollisionObject probe;
    // The probe is never added to the world; contactTest works from its shape and transform, so
    // both are set before the call.
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(-4.6f, 2.7f, 0)));
    Collect cb;
    cb.me = &probe;
    cb.m_collisionFilterMask = btBroadphaseProxy::StaticFilter;
    c.world().contactTest(&probe, cb);
    benchmark::DoNotOptimize(cb.count);
  }
}
BENCHMARK(BM_OverlapCapsule_Ours);
BENCHMARK(BM_OverlapCapsule_Bare);

}  // namespace

int main(int argc, char** argv) {
  // Turned off before anything runs, so console logging neither costs time in the loops nor mixes
  // with the results.
  engine::Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
