// Timed sequences: clocks, stopping, errors, nesting.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// The scheduler skips its passes when nothing can be due: a routine that
// comes to wait for the end of the frame by any path is still resumed there,
// once a frame, and one started at the end of a frame waits for the next.
TEST(Routines, EndOfFrameWaitsAreResumedHoweverTheyBegin) {
  TestWorld tw;
  struct E : Component {
    std::vector<std::string> log;
    Routine Loop(std::string id, int times) {
      for (int i = 0; i < times; ++i) {
        co_await EndOfFrame{};
        log.push_back(id + std::to_string(world().time().frameCount));
      }
    }
    Routine AfterNextFrame() {
      co_await NextFrame{};
      co_await EndOfFrame{};
      log.push_back("late" + std::to_string(world().time().frameCount));
    }
    Routine Spawner() {
      co_await EndOfFrame{};
      log.push_back("spawn" + std::to_string(world().time().frameCount));
      StartRoutine(Loop("child", 1));
    }
  };
  auto& e = tw->CreateObject("e").AddComponent<E>();
  e.StartRoutine(e.AfterNextFrame());  // comes to the wait in the frame's own pass
  tw.Step();
  e.StartRoutine(e.Spawner());  // its child comes to the wait at the end of a frame
  tw.Step(2);
  e.StartRoutine(e.Loop("loop", 2));
  tw.Step(3);
  EXPECT_EQ(e.log, (std::vector<std::string>{"late1", "spawn2", "child3", "loop4", "loop5"}));
  EXPECT_EQ(tw->routines().Count(), 0);
}

// A routine's frame (and what it holds) goes as soon as the routine is over,
// however it ends: returning, stopped from outside, stopping itself, its
// object destroyed, or a failing condition.
TEST(Routines, FramesAreFreedAsSoonAsTheRoutineIsOver) {
  struct F : Component {
    Routine Hold(std::shared_ptr<int> held, int frames) {
      for (int i = 0; i < frames; ++i) co_await NextFrame{};
    }
    Routine HoldThenStopSelf(std::shared_ptr<int> held) {
      co_await NextFrame{};
      StopAllRoutines();
      co_await NextFrame{};
    }
    Routine HoldUntilThrow(std::shared_ptr<int> held) {
      co_await WaitUntil{[] () -> bool { throw std::runtime_error("bad"); }};
    }
  };
  enum class End { Returns, StoppedOutside, StopsItself, Destroyed, ConditionThrows };
  for (End end : {End::Returns, End::StoppedOutside, End::StopsItself, End::Destroyed, End::ConditionThrows}) {
    SCOPED_TRACE(static_cast<int>(end));
    TestWorld tw;
    auto& f = tw->CreateObject("f").AddComponent<F>();
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    RoutineHandle h = 0;
    switch (end) {
      case End::Returns: h = f.StartRoutine(f.Hold(std::move(held), 1)); break;
      case End::StoppedOutside:
      case End::Destroyed: h = f.StartRoutine(f.Hold(std::move(held), 100)); break;
      case End::StopsItself: h = f.StartRoutine(f.HoldThenStopSelf(std::move(held))); break;
      case End::ConditionThrows: h = f.StartRoutine(f.HoldUntilThrow(std::move(held))); break;
    }
    EXPECT_FALSE(watch.expired());
    if (end == End::StoppedOutside) f.StopRoutine(h);
    if (end == End::Destroyed) tw->Destroy(f.gameObject());
    tw.Step();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(tw->routines().IsRunning(h));
  }
}

}  // namespace
