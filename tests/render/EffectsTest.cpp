#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace engine;

ParticleSystem& MakeSystem(testing_support::TestWorld& tw) {
  auto& ps = tw->CreateObject("Effect").AddComponent<ParticleSystem>();
  ps.startLifetime = {1, 1};
  ps.startSpeed = {0, 0};
  return ps;
}

// The effects' stream is the library's minstd_rand mapped by its
// uniform_real_distribution<float>, bit for bit: from a table of seeds, and
// for the numbers at either end of the range (the largest round up to 1).
TEST(EffectRandom, DrawsWhatTheLibraryDraws) {
  constexpr uint64_t m = 2147483647;
  auto check = [](uint32_t seed, int draws) {
    EffectRandom mine;
    mine.Seed(seed);
    std::minstd_rand theirs(seed);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (int i = 0; i < draws; ++i) {
      const float a = mine.Unit(), b = unit(theirs);
      ASSERT_EQ(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)) << "seed " << seed << " draw " << i;
    }
  };
  for (uint32_t seed : {1u, 2u, 7u, 48271u, 2147483646u, 2147483647u, 4294967295u}) check(seed, 100000);
  // The state before a number y is y / 48271 modulo m.
  uint64_t inverse = 1;
  for (uint64_t b = 48271, e = m - 2; e; e >>= 1, b = b * b % m)
    if (e & 1) inverse = inverse * b % m;
  for (uint64_t y = 1; y < 300; ++y) {
    check(static_cast<uint32_t>(y * inverse % m), 1);
    check(static_cast<uint32_t>((m - y) * inverse % m), 1);
  }
}

// Skipping n numbers leaves the stream where n draws would, from any state.
TEST(EffectRandom, SkipLeavesTheStreamWhereTheDrawsWould) {
  std::minstd_rand states(12345);
  std::vector<uint32_t> seeds = {1, 2, 48271, 2147483645, 2147483646};
  for (int i = 0; i < 20000; ++i) seeds.push_back(static_cast<uint32_t>(states()));
  for (uint32_t seed : seeds) {
    EffectRandom drawn, skipped2, skipped4;
    drawn.Seed(seed);
    skipped2.Seed(seed);
    skipped4.Seed(seed);
    skipped2.Skip<2>();
    skipped4.Skip<4>();
    drawn.Unit();
    drawn.Unit();
    EffectRandom afterTwo = drawn;
    drawn.Unit();
    drawn.Unit();
    // A few numbers each: one alone could match from a neighbouring state.
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(skipped2.Unit(), afterTwo.Unit()) << "seed " << seed;
      ASSERT_EQ(skipped4.Unit(), drawn.Unit()) << "seed " << seed;
    }
  }
}

// Bursts fire once at their time in the cycle; a looping cycle fires them
// again; a finished one-shot stops playing once its particles are gone.
TEST(ParticleSystem, BurstsFireAtTheirTimesAndOneShotsEnd) {
  testing_support::TestWorld tw(0.1);
  auto& ps = MakeSystem(tw);
  ps.duration = 1;
  ps.bursts = {{0.25f, 7}, {0, 5}};
  EXPECT_FALSE(ps.isPlaying());
  tw.Step();
  EXPECT_EQ(ps.particleCount(), 0) << "nothing before Play";
  ps.Play();
  tw.Step();  // t = 0.1: the burst at 0 only
  EXPECT_EQ(ps.particleCount(), 5);
  tw.Step(2);  // t = 0.3: the burst at 0.25 too
  EXPECT_EQ(ps.particleCount(), 12);
  EXPECT_TRUE(ps.isPlaying());
  tw.Step(10);  // the cycle ends at 1, every particle dies by 1.25 + 1
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
  tw.Step(3);
  ps.Emit(3);  // into a system left with nothing to do: they still age and die
  tw.Step(5);
  EXPECT_EQ(ps.particleCount(), 3);
  tw.Step(6);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST(ParticleSystem, LoopRepeatsBurstsAndRateEmitsSteadily) {
  testing_support::TestWorld tw(0.1);
  auto& ps = MakeSystem(tw);
  ps.duration = 0.5f;
  ps.loop = true;
  ps.startLifetime = {10, 10};
  ps.bursts = {{0, 3}};
  ps.rateOverTime = 10;
  ps.Play();
  tw.Step(10);  // 1 second: bursts at 0, 0.5, 1.0 and ten from the rate
  EXPECT_EQ(ps.particleCount(), 3 * 3 + 10);
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  tw.Step(5);
  EXPECT_EQ(ps.particleCount(), 19) << "stopping lets live particles finish";
  ps.Stop(true);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST(ParticleSystem, GravityColourAndSizeOverLife) {
  testing_support::TestWorld tw(0.1);
  auto& ps = MakeSystem(tw);
  ps.startLifetime = {2, 2};
  ps.shape = "Point";
  ps.gravityModifier = 1;
  ps.startColors = {Color(1, 0.5f, 0, 1)};
  ps.colorOverLifetime = Gradient{{0, Color(1, 1, 1, 1)}, {1, Color(1, 1, 1, 0)}};
  ps.startSize = {0.2f, 0.2f};
  ps.endSize = 0;
  ps.Emit(1);
  ps.Simulate(1);
  ASSERT_EQ(ps.particleCount(), 1);
  const Particle& p = ps.particles()[0];
  EXPECT_NEAR(p.velocity.y, -9.81f, 1e-4f);
  EXPECT_LT(p.position.y, -9.8f + 1e-3f);  // one explicit step of a second
  const Color c = ps.ColorOf(p);
  EXPECT_FLOAT_EQ(c.r, 1);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_NEAR(c.a, 0.5f, 1e-6f);
  EXPECT_NEAR(ps.SizeOf(p), 0.1f, 1e-6f);
}

TEST(ParticleSystem, PlayAfterTheCycleEndedStartsAgainAndDisablingClears) {
  testing_support::TestWorld tw(0.1);
  auto& ps = MakeSystem(tw);
  ps.startLifetime = {5, 5};
  ps.duration = 0.2f;
  ps.bursts = {{0, 4}};
  ps.Play();
  tw.Step(3);
  EXPECT_EQ(ps.particleCount(), 4);
  ps.Play();  // still playing (particles alive) but done emitting: a new cycle
  tw.Step();
  EXPECT_EQ(ps.particleCount(), 8);
  ps.gameObject().SetActive(false);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

// Also in a world nobody draws (which skips moving the particles): the
// ages alone decide when it is done.
TEST(ParticleSystem, DestroysItsObjectWhenDoneIfAsked) {
  for (bool drawn : {true, false}) {
    SCOPED_TRACE(drawn);
    testing_support::TestWorld tw(0.1);
    tw->SetDrawn(drawn);
    auto& ps = MakeSystem(tw);
    ps.startLifetime = {0.3f, 0.3f};
    ps.duration = 0.1f;
    ps.bursts = {{0, 2}};
    ps.destroyWhenDone = true;
    ps.Play();
    tw.Step(2);
    EXPECT_NE(tw->FindByName("Effect"), nullptr);
    EXPECT_EQ(ps.particleCount(), 2);
    tw.Step(5);
    EXPECT_EQ(tw->FindByName("Effect"), nullptr);
  }
}

// Unseen, particles born between the same two steps are aged as one: the
// ages, deaths and draws still match a drawn world's frame for frame, with a
// changing time scale, particles emitted between frames, a stop that clears,
// and a world that is drawn only now and then.
TEST(ParticleSystem, UnseenParticlesAgeAndDieAsDrawnOnes) {
  struct Case {
    const char* name;
    void (*setup)(ParticleSystem&);
    int emitEvery;     // frames; 0: never
    int clearAt;       // frame of a Stop(true) and Play; -1: none
    double scaleStep;  // the time scale cycles through 1 + k * scaleStep, k = -1, 0, 1
  };
  const Case cases[] = {
      {"one burst of spread lifetimes",
       [](ParticleSystem& p) {
         p.duration = 0.3f;
         p.startLifetime = {0.2f, 1.2f};
         p.bursts = {{0, 40}};
       },
       0, -1, 0.3},
      {"looping bursts and a rate",
       [](ParticleSystem& p) {
         p.duration = 0.5f;
         p.loop = true;
         p.startLifetime = {0.1f, 0.6f};
         p.bursts = {{0, 3}, {0.2f, 4}};
         p.rateOverTime = 25;
       },
       0, 70, 0.3},
      {"emitted between frames, some of them with no time passing",
       [](ParticleSystem& p) {
         p.duration = 0.2f;
         p.startLifetime = {0.3f, 0.5f};
         p.bursts = {{0.1f, 6}};
         p.shape = "Cone";  // more draws a particle
       },
       1, 50, 1},
      {"lifetimes ended exactly on a frame",
       [](ParticleSystem& p) {
         p.duration = 0.1f;
         p.startLifetime = {0.5f, 0.5f};
         p.bursts = {{0, 2}};
       },
       3, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestWorld drawn(0.125), unseen(0.125), flipping(0.125);
    unseen->SetDrawn(false);
    testing_support::TestWorld* worlds[] = {&drawn, &unseen, &flipping};
    ParticleSystem* ps[3];
    for (int k = 0; k < 3; ++k) {
      ps[k] = &MakeSystem(*worlds[k]);
      c.setup(*ps[k]);
      ps[k]->Play();
    }
    bool died = false;
    for (int f = 0; f < 100; ++f) {
      const int before = ps[0]->particleCount();
      for (int k = 0; k < 3; ++k) {
        auto& w = *worlds[k];
        w->time().SetTimeScale(1 + (f % 3 - 1) * c.scaleStep);
        if (k == 2 && f % 7 == 3) w->SetDrawn(!w->drawn());
        if (c.emitEvery && f % c.emitEvery == 0) ps[k]->Emit(3);
        if (f == c.clearAt) {
          ps[k]->Stop(true);
          ps[k]->Play();
        }
        w.Step();
      }
      died |= ps[0]->particleCount() < before && f != c.clearAt;
      for (int k = 1; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << (k == 1 ? "unseen" : "flipping") << " frame " << f);
        ASSERT_EQ(ps[k]->particleCount(), ps[0]->particleCount());
        EXPECT_EQ(ps[k]->isPlaying(), ps[0]->isPlaying());
        if (f % 5 != 4) continue;  // unread for a while, the dead may wait to be dropped
        const auto& a = ps[0]->particles();
        const auto& b = ps[k]->particles();
        for (size_t i = 0; i < a.size(); ++i) {
          ASSERT_EQ(b[i].age, a[i].age) << "particle " << i;
          ASSERT_EQ(b[i].lifetime, a[i].lifetime) << "particle " << i;
          ASSERT_EQ(b[i].size, a[i].size) << "particle " << i;
          ASSERT_EQ(b[i].color, a[i].color) << "particle " << i;
        }
      }
    }
    EXPECT_TRUE(died) << "the case never lost a particle";
  }
}

// Points are dropped as the object moves at least minVertexDistance, age out
// after `time` on the scaled clock, and disabling forgets them.
TEST(TrailRenderer, PointsFollowMovementAgeOutAndClearWhenDisabled) {
  testing_support::TestWorld tw(0.1);
  auto& o = tw->CreateObject("Ball");
  auto& trail = o.AddComponent<TrailRenderer>();
  trail.time = 0.35f;
  trail.minVertexDistance = 0.5f;
  tw.Step();
  ASSERT_EQ(trail.points().size(), 1u);
  o.transform().SetPosition({0.2f, 0, 0});
  tw.Step();
  EXPECT_EQ(trail.points().size(), 1u) << "moved less than minVertexDistance";
  o.transform().SetPosition({1, 0, 0});
  tw.Step();
  ASSERT_EQ(trail.points().size(), 2u);
  EXPECT_EQ(trail.points().back().position, vec3(1, 0, 0));
  tw.Step(2);  // t = 0.5: the first point (t = 0.1) is older than 0.35
  ASSERT_EQ(trail.points().size(), 1u);
  EXPECT_EQ(trail.points().front().position, vec3(1, 0, 0));
  tw->time().SetTimeScale(0.05);
  tw.Step(10);  // one real second is only 0.05 scaled
  EXPECT_EQ(trail.points().size(), 1u);
  tw->time().SetTimeScale(1);
  trail.SetEnabled(false);
  EXPECT_TRUE(trail.points().empty());
  o.transform().SetPosition({5, 0, 0});
  trail.SetEnabled(true);
  tw.Step();
  ASSERT_EQ(trail.points().size(), 1u) << "no streak back to where the trail was switched off";
  EXPECT_EQ(trail.points().front().position, vec3(5, 0, 0));
}

TEST(Gradient, BlendsBetweenKeysAndHoldsTheEnds) {
  const Gradient g{{0.5f, Color(0, 0, 1, 1)}, {0, Color(1, 0, 0, 1)}, {1, Color(0, 1, 0, 0)}};
  EXPECT_EQ(g.Evaluate(-1), Color(1, 0, 0, 1));
  EXPECT_EQ(g.Evaluate(0.25f), Color(0.5f, 0, 0.5f, 1));
  EXPECT_EQ(g.Evaluate(0.75f), Color(0, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(g.Evaluate(2), Color(0, 1, 0, 0));
}

}  // namespace
