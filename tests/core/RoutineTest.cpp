// Timed sequences: clocks, stopping, errors, nesting.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class Waiter : public Component {
 public:
  double finishedAtReal = -1;
  int steps = 0;
  Routine Scaled(double s) {
    co_await WaitSeconds{s};
    finishedAtReal = world().time().realtimeSinceStartup;
  }
  Routine Real(double s) {
    co_await WaitRealSeconds{s};
    finishedAtReal = world().time().realtimeSinceStartup;
  }
  Routine Forever() {
    for (;;) {
      ++steps;
      co_await NextFrame{};
    }
  }
  Routine Child(std::vector<int>& out) {
    out.push_back(2);
    co_await NextFrame{};
    out.push_back(3);
  }
  Routine Parent(std::vector<int>& out) {
    out.push_back(1);
    co_await Child(out);
    out.push_back(4);
  }
  Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }
};

TEST(Routines, ScaledWaitStretchesWithTimeScaleRealWaitDoesNot) {
  TestWorld tw(0.01);
  auto& scaled = tw->CreateObject("s").AddComponent<Waiter>();
  auto& real = tw->CreateObject("r").AddComponent<Waiter>();
  tw->time().SetTimeScale(0.05);
  scaled.StartRoutine(scaled.Scaled(1.0));
  real.StartRoutine(real.Real(1.0));
  tw.StepSeconds(25);
  EXPECT_NEAR(real.finishedAtReal, 1.0, 0.011);
  EXPECT_NEAR(scaled.finishedAtReal, 20.0, 0.011);
}

TEST(Routines, EndWhenTheObjectIsDisabledOrDestroyed) {
  TestWorld tw;
  auto& a = tw->CreateObject("a").AddComponent<Waiter>();
  auto& b = tw->CreateObject("b").AddComponent<Waiter>();
  a.StartRoutine(a.Forever());
  b.StartRoutine(b.Forever());
  tw.Step(3);
  EXPECT_EQ(a.steps, 4);  // runs at once, then once a frame
  a.gameObject().SetActive(false);
  tw->Destroy(b.gameObject());
  tw.Step(3);
  EXPECT_EQ(a.steps, 4);
  EXPECT_EQ(tw->routines().Count(), 0);
  a.gameObject().SetActive(true);  // re-enabling does not resume it
  tw.Step(2);
  EXPECT_EQ(a.steps, 4);
}

TEST(Routines, ChildRunsAtOnceAndParentContinuesWhenItReturns) {
  TestWorld tw;
  auto& w = tw->CreateObject("w").AddComponent<Waiter>();
  std::vector<int> order;
  w.StartRoutine(w.Parent(order));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  tw.Step();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Routines, ThrowingRoutineLogsAndTheLoopGoesOn) {
  TestWorld tw;
  auto& w = tw->CreateObject("w").AddComponent<Waiter>();
  w.StartRoutine(w.Throws());
  w.StartRoutine(w.Forever());
  tw.Step(3);
  EXPECT_TRUE(tw.log().Contains("Routine failed: boom"));
  EXPECT_EQ(w.steps, 4);
}

TEST(Routines, WaitUntilAndAsyncResumeOnTheFrameAfterTheConditionHolds) {
  TestWorld tw;
  struct U : Component {
    bool flag = false, passedFlag = false, passedOp = false;
    AsyncOperation op;
    Routine Run() {
      co_await WaitUntil{[this] { return flag; }};
      passedFlag = true;
      co_await op;
      passedOp = true;
    }
  };
  auto& u = tw->CreateObject("u").AddComponent<U>();
  u.StartRoutine(u.Run());
  tw.Step(3);
  EXPECT_FALSE(u.passedFlag);
  u.flag = true;
  tw.Step();
  EXPECT_TRUE(u.passedFlag);
  tw.Step(2);
  EXPECT_FALSE(u.passedOp);
  u.op.Complete();
  tw.Step();
  EXPECT_TRUE(u.passedOp);
}

}  // namespace
