// Swings and spins of level props on the shared scaled clock.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "game/props/LevelProps.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using Zandrel::ObjectMovementController;
using Zandrel::Rotate;
using Zandrel::RotateIndicator;

namespace {

constexpr double kDt = 0.125;
// At this speed each frame of kDt is a quarter period: the frames land on
// the top of the sine, its middle, its bottom, its middle again.
constexpr float kQuarter = static_cast<float>(4 * std::numbers::pi);

void ExpectNear(const vec3& a, const vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

struct SwingCase {
  const char* what;
  vec2 xRange, yRange;
  float xSpeed, ySpeed;
  vec3 start;
  vec3 afterFrames[3];  // after 1, 2, 3 frames of kDt
};

}  // namespace

TEST(ObjectMovementController, SwingsOnTheSharedClockAsTheTableSays) {
  Zandrel::RegisterPropComponents();
  const SwingCase cases[] = {
      {"both speeds 0: stays where placed", {-2, 4}, {1, 9}, 0, 0, {7, 3, 1},
       {{7, 3, 1}, {7, 3, 1}, {7, 3, 1}}},
      {"horizontal: second end, middle, first end", {-2, 4}, {0, 0}, kQuarter, 0, {7, 3, 1},
       {{4, 3, 1}, {1, 3, 1}, {-2, 3, 1}}},
      {"a negative speed mirrors the swing about the middle", {-2, 4}, {0, 0}, -kQuarter, 0, {7, 3, 1},
       {{-2, 3, 1}, {1, 3, 1}, {4, 3, 1}}},
      {"equal ends: jumps to that x and stays", {5, 5}, {0, 0}, kQuarter, 0, {0, 2, 0},
       {{5, 2, 0}, {5, 2, 0}, {5, 2, 0}}},
      {"vertical only", {0, 0}, {1, 9}, 0, kQuarter, {3, 0, -1}, {{3, 9, -1}, {3, 5, -1}, {3, 1, -1}}},
      {"both speeds: only the vertical swing, at the first-frame x", {-2, 4}, {1, 9}, kQuarter, kQuarter,
       {3, 0, -1}, {{3, 9, -1}, {3, 5, -1}, {3, 1, -1}}},
      {"negative vertical speed", {0, 0}, {1, 9}, 0, -kQuarter, {3, 0, -1}, {{3, 1, -1}, {3, 5, -1}, {3, 9, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestWorld tw(kDt);
    auto& o = tw->CreateObject("Prop");
    o.transform().SetPosition(c.start);
    auto& m = o.AddComponent<ObjectMovementController>();
    m.xRange = c.xRange;
    m.yRange = c.yRange;
    m.xSpeed = c.xSpeed;
    m.ySpeed = c.ySpeed;
    for (const vec3& want : c.afterFrames) {
      tw.Step();
      ExpectNear(o.transform().position(), want);
    }
    ExpectNear(m.pos1, vec3(c.xRange.x, c.start.y, c.start.z));
    ExpectNear(m.pos4, vec3(c.start.x, c.yRange.y, c.start.z));
  }
}

TEST(ObjectMovementController, LatePropsJoinTheSwingInStepAndSlowMotionSlowsIt) {
  Zandrel::RegisterPropComponents();
  testing_support::TestWorld tw(kDt);
  auto make = [&](const vec3& at) -> SceneObject& {
    auto& o = tw->CreateObject("Prop");
    o.transform().SetPosition(at);
    auto& m = o.AddComponent<ObjectMovementController>();
    m.xRange = {-2, 4};
    m.xSpeed = kQuarter;
    return o;
  };
  SceneObject& early = make({0, 1, 0});
  tw.Step(5);  // game time 0.625: a level loaded later is not at the start of its swing
  SceneObject& late = make({9, 2, 0});
  tw.Step();
  EXPECT_NEAR(early.transform().position().x, 1.f, 1e-4f);  // tau 0.75: the middle
  EXPECT_NEAR(late.transform().position().x, early.transform().position().x, 1e-4f);

  // Aiming: 5 % speed. Ten frames of 0.125 s advance the clock by 0.0625 s,
  // an eighth of the period.
  tw->time().SetTimeScale(0.05);
  tw.Step(10);
  // tau 0.8125: five eighths of a turn past the start, sin = -sqrt(1/2).
  EXPECT_NEAR(early.transform().position().x, 1.f - 3.f * std::sqrt(0.5f), 1e-3f);
}

TEST(Rotate, SpinsFromTheFirstFramePoseWithoutWrappingAndSlowsWithTheClock) {
  Zandrel::RegisterPropComponents();
  testing_support::TestWorld tw(kDt);
  auto& a = tw->CreateObject("Bar");
  a.transform().SetEulerAngles({10, 20, 30});
  auto& spin = a.AddComponent<Rotate>();
  auto& b = tw->CreateObject("Paddle");
  b.transform().SetEulerAngles({10, 20, 30});
  auto& ind = b.AddComponent<RotateIndicator>();

  tw.Step(8);  // one second
  ExpectNear(spin.angle, {10, 120, 30});
  ExpectNear(ind.angle, {10, 20, -70});

  tw.Step(8 * 9);  // ten seconds in all: far past a turn, still counting
  ExpectNear(spin.angle, {10, 1020, 30});
  ExpectNear(ind.angle, {10, 20, -970});
  // The pose matches the angle modulo a turn.
  const quat want = Euler(vec3(10, 1020 - 720, 30));
  EXPECT_NEAR(std::abs(glm::dot(a.transform().rotation(), want)), 1.f, 1e-4f);

  tw->time().SetTimeScale(0.05);
  tw.Step(8);  // one real second at 5 %
  ExpectNear(spin.angle, {10, 1025, 30});
  ExpectNear(ind.angle, {10, 20, -975});
}

TEST(ScoreMultiplier, IsAPlainMarkerTheScenesCanName) {
  Zandrel::RegisterPropComponents();
  const auto* t = ComponentRegistry::Global().Find("ScoreMultiplier");
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->updates);
  EXPECT_FALSE(t->lateUpdates);
  EXPECT_TRUE(ComponentRegistry::Global().Find("ObjectMovementController")->updates);
}
