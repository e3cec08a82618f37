// Eases, loops, sequences, callbacks and the end of a tween with its target.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/tween/Tweens.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

TEST(Ease, PennerValues) {
  const struct {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.f, 0.f},         {Ease::Linear, 0.3f, 0.3f},         {Ease::Linear, 1.f, 1.f},
      {Ease::InOutSine, 0.f, 0.f},      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.75f, 0.8535534f}, {Ease::InOutSine, 1.f, 1.f},
      // t²((s + 1)t − s) with s = 1.70158: below zero before it rises.
      {Ease::InBack, 0.f, 0.f},         {Ease::InBack, 0.25f, -0.0641366f}, {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::InBack, 0.75f, 0.1825903f}, {Ease::InBack, 1.f, 1.f},
      // The mirror of InBack: past 1 before it settles.
      {Ease::OutBack, 0.f, 0.f},        {Ease::OutBack, 0.25f, 0.8174097f}, {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutBack, 0.75f, 1.0641366f}, {Ease::OutBack, 1.f, 1.f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-6f) << static_cast<int>(c.ease) << " at " << c.t;
}

// InOutSine skips std::cos where it can; seeded runs need the very bits the
// formula with std::cos gives. Every float in [0, 1] passes (checked once
// outside the suite); here a stride through all of them, the ends, and a
// few outside the range.
TEST(Ease, InOutSineHasTheBitsOfTheCosFormula) {
  const auto formula = [](float t) {
    return static_cast<float>(-0.5 * (std::cos(3.14159265358979323846 * static_cast<double>(t)) - 1.0));
  };
  const auto check = [&](float t) {
    const float got = EaseValue(Ease::InOutSine, t), want = formula(t);
    ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << std::hexfloat << t;
  };
  for (uint32_t b = 0; b <= std::bit_cast<uint32_t>(1.f); b += 997) check(std::bit_cast<float>(b));
  for (int i = 0; i <= 200000; ++i) check(static_cast<float>(i / 200000.0));
  for (float t : {0.f, -0.f, 1e-30f, 0.5f, std::nextafter(0.5f, 0.f), std::nextafter(1.f, 0.f), 1.f,
                  std::nextafter(1.f, 2.f), -0.25f, 1.25f})
    check(t);
}

// Frames of 0.1 s on the scaled clock unless a test changes the scale.
struct TweenWorld {
  TestWorld tw{0.1};
  Tweens* tweens;
  SceneObject* obj;
  Transform& t() { return obj->transform(); }
  TweenWorld() {
    tweens = &tw->AddService(std::make_unique<Tweens>(tw.world()));
    obj = &tw->CreateObject("target");
  }
};

TEST(Tweens, ScaleFollowsTheEaseAndEndsExactlyOnTargetWithOneCallback) {
  TweenWorld w;
  w.t().SetLocalScale(vec3(2.f));
  int done = 0;
  w.tweens->Scale(w.t(), vec3(4.f, 6.f, 2.f), 1.0).SetEase(Ease::InOutSine).OnComplete([&] { ++done; });
  for (int f = 1; f <= 9; ++f) {
    w.tw.Step();
    const float p = EaseValue(Ease::InOutSine, f * 0.1f);
    EXPECT_NEAR(w.t().localScale().y, 2.f + 4.f * p, 1e-5f) << "frame " << f;
    EXPECT_EQ(done, 0);
  }
  w.tw.Step(3);
  EXPECT_EQ(w.t().localScale(), vec3(4.f, 6.f, 2.f));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(w.tweens->ActiveCount(), 0);
}

TEST(Tweens, MovesLocalOneAxisAndWorld) {
  TweenWorld w;
  auto& parent = w.tw->CreateObject("parent");
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalScale(vec3(2.f));
  w.t().SetParent(&parent.transform(), false);
  w.t().SetLocalPosition({1, 2, 3});

  // Two one-axis tweens on different axes of the same transform compose.
  w.tweens->LocalMoveX(w.t(), 5, 0.5);
  w.tweens->LocalMoveY(w.t(), -2, 1.0);
  w.tw.Step(5);
  EXPECT_NEAR(w.t().localPosition().x, 5, 1e-5f);
  EXPECT_NEAR(w.t().localPosition().y, 0, 1e-5f);
  EXPECT_NEAR(w.t().localPosition().z, 3, 1e-5f);
  w.tw.Step(5);
  EXPECT_EQ(w.t().localPosition(), vec3(5, -2, 3));

  w.tweens->LocalMove(w.t(), {0, 0, 0}, 0.5);
  w.tw.Step(5);
  EXPECT_EQ(w.t().localPosition(), vec3(0.f));

  // A world move ends at the world point whatever the parent's pose.
  w.tweens->Move(w.t(), {0, 5, 0}, 0.4);
  w.tw.Step(2);
  EXPECT_NEAR(w.t().position().x, 5, 1e-4f);  // halfway from (10, 0, 0)
  w.tw.Step(2);
  EXPECT_NEAR(glm::length(w.t().position() - vec3(0, 5, 0)), 0, 1e-5f);
}

TEST(Tweens, RunOnTheScaledClockFromTheMomentTheyAreMade) {
  TweenWorld w;
  w.tw->time().SetTimeScale(0.5);
  w.tw.Step(4);  // made after 0.2 scaled seconds
  w.tweens->LocalMoveX(w.t(), 1, 1.0);
  w.tw.Step(10);  // one real second: half a second scaled
  EXPECT_NEAR(w.t().localPosition().x, 0.5f, 1e-5f);
  w.tw.Step(10);
  EXPECT_EQ(w.t().localPosition().x, 1.f);
}

TEST(Tweens, YoyoLoopsPlayBackAndForth) {
  TweenWorld w;
  int done = 0;
  Tween forever = w.tweens->LocalMoveX(w.t(), 10, 1.0).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  forever.OnComplete([&] { ++done; });
  // Scaled time -> x: forward on even loops, the same curve backwards on odd ones.
  const std::pair<int, float> samples[] = {
      {5, 5.f},                                    // 0.5: halfway out
      {10, 10.f},                                  // 1.0: at the end
      {12, 10 * EaseValue(Ease::InOutSine, 0.8f)}, // 1.2: coming back
      {20, 0.f},                                   // 2.0: home
      {23, 10 * EaseValue(Ease::InOutSine, 0.3f)}, // 2.3: out again
  };
  int frame = 0;
  for (auto [f, x] : samples) {
    w.tw.Step(f - frame);
    frame = f;
    EXPECT_NEAR(w.t().localPosition().x, x, 1e-4f) << "frame " << f;
  }
  w.tw.Step(600);
  EXPECT_TRUE(forever.IsActive());
  EXPECT_EQ(done, 0);
}

TEST(Tweens, FiniteLoopsEndOnTheirLastLoopsEnd) {
  const struct {
    LoopType type;
    int loops;
    float midSecondLoop, end;
  } cases[] = {
      {LoopType::Yoyo, 2, 5.f, 0.f},   // out and back
      {LoopType::Yoyo, 3, 5.f, 10.f},  // out, back, out
      {LoopType::Restart, 2, 5.f, 10.f},
  };
  for (const auto& c : cases) {
    TweenWorld w;
    int done = 0;
    w.tweens->LocalMoveX(w.t(), 10, 1.0).SetLoops(c.loops, c.type).OnComplete([&] { ++done; });
    w.tw.Step(15);
    EXPECT_NEAR(w.t().localPosition().x, c.midSecondLoop, 1e-4f);
    w.tw.Step(10 * c.loops - 15 - 1);
    EXPECT_EQ(done, 0);
    w.tw.Step();
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(w.t().localPosition().x, c.end, 1e-6f);
    w.tw.Step(30);
    EXPECT_EQ(done, 1);
  }
}

TEST(Tweens, SequencePlaysAppendedTweensInOrderEachFromWhereTheLastLeft) {
  TweenWorld w;
  std::vector<std::pair<std::string, int>> events;  // name, frame
  auto note = [&](std::string name) { return [&, name] { events.emplace_back(name, w.tw->time().frameCount); }; };
  w.tweens->Sequence()
      .Append(w.tweens->LocalMove(w.t(), {4, 0, 0}, 0.5).OnComplete(note("move")))
      .Append(w.tweens->Scale(w.t(), vec3(3.f), 0.3).OnComplete(note("scale")))
      .AppendInterval(0.2)
      .Append(w.tweens->Move(w.t(), {4, 8, 0}, 0.4).SetEase(Ease::InBack).OnComplete(note("world")))
      .OnComplete(note("sequence"));
  EXPECT_EQ(w.tweens->ActiveCount(), 1);  // the appended tweens play only inside it

  w.tw.Step(3);
  EXPECT_NEAR(w.t().localPosition().x, 2.4f, 1e-5f);
  EXPECT_EQ(w.t().localScale(), vec3(1.f));  // not started yet
  w.tw.Step(3);                               // 0.6: 0.1 into the scale, from 1
  EXPECT_EQ(w.t().localPosition(), vec3(4, 0, 0));
  EXPECT_NEAR(w.t().localScale().x, 1.f + 2.f / 3.f, 1e-5f);
  w.tw.Step(3);  // 0.9: waiting
  EXPECT_EQ(w.t().localScale(), vec3(3.f));
  EXPECT_EQ(w.t().position(), vec3(4, 0, 0));
  w.tw.Step(2);  // 1.1: 0.1 into the world move, dipping back
  EXPECT_NEAR(w.t().position().y, 8 * EaseValue(Ease::InBack, 0.25f), 1e-4f);
  EXPECT_LT(w.t().position().y, 0.f);
  w.tw.Step(10);
  EXPECT_EQ(w.t().position(), vec3(4, 8, 0));
  const std::vector<std::pair<std::string, int>> expected = {
      {"move", 5}, {"scale", 8}, {"world", 14}, {"sequence", 14}};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(w.tweens->ActiveCount(), 0);
}

TEST(Tweens, ADestroyedTargetEndsItsTweensQuietly) {
  TweenWorld w;
  auto& other = w.tw->CreateObject("other");
  int callbacks = 0;
  Tween lone = w.tweens->Scale(w.t(), vec3(2.f), 1.0).OnComplete([&] { ++callbacks; });
  TweenSequence seq = w.tweens->Sequence()
                          .Append(w.tweens->LocalMoveX(other.transform(), 1, 0.2))
                          .Append(w.tweens->LocalMoveX(w.t(), 3, 0.5).OnComplete([&] { ++callbacks; }))
                          .OnComplete([&] { ++callbacks; });
  // A yoyo on an object destroyed from a callback of another tween.
  auto& third = w.tw->CreateObject("third");
  w.tweens->Scale(third.transform(), vec3(5.f), 0.3).SetLoops(-1, LoopType::Yoyo);
  w.tweens->LocalMoveZ(other.transform(), 1, 0.3).OnComplete([&] { w.tw->Destroy(third); });

  w.tw.Step(3);
  w.tw->Destroy(*w.obj);  // marked now, gone at the end of the frame
  w.tw.Step(30);
  EXPECT_EQ(callbacks, 0);
  EXPECT_FALSE(lone.IsActive());
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(w.tweens->ActiveCount(), 0);
  lone.SetEase(Ease::InBack).Kill();  // stale handles are harmless
  EXPECT_EQ(w.tw->FindByName("third"), nullptr);
}

TEST(Tweens, KilledTweensStopWhereTheyAreWithoutCallback) {
  TweenWorld w;
  int callbacks = 0;
  Tween a = w.tweens->LocalMoveX(w.t(), 10, 1.0).OnComplete([&] { ++callbacks; });
  w.tweens->Scale(w.t(), vec3(3.f), 1.0).OnComplete([&] { ++callbacks; });
  auto& other = w.tw->CreateObject("other");
  Tween b = w.tweens->Scale(other.transform(), vec3(2.f), 1.0).OnComplete([&] { ++callbacks; });
  w.tw.Step(4);
  a.Kill();
  EXPECT_EQ(w.tweens->KillTweensOf(*w.obj), 1);  // the scale; the move is already killed
  w.tw.Step(10);
  EXPECT_NEAR(w.t().localPosition().x, 4.f, 1e-5f);
  EXPECT_NEAR(w.t().localScale().x, 1.8f, 1e-5f);
  EXPECT_EQ(callbacks, 1);  // only the other object's
  EXPECT_FALSE(b.IsActive());
}

}  // namespace
