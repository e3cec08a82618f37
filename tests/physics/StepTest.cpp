// One Bullet step per fixed tick, at whatever the fixed step is now; a ball's
// bounce does not depend on it, and fast balls do not pass thin walls.
#include "tests/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

using FixedSteps = PhysicsScene;

TEST_F(FixedSteps, FixedStepCanChangeBetween002And0001InOneRun) {
  SceneObject& ball = Ball("Ball", {0, 50, 0});
  // The same sums Bullet does: v += g dt, then x += v dt, in floats.
  float v = 0, y = 50;
  auto expect = [&](int n, float dt) {
    for (int i = 0; i < n; ++i) {
      v += -9.81f * dt;
      y += v * dt;
    }
  };
  tw.Step(10);
  expect(10, 0.02f);
  EXPECT_EQ(physics->stepCount(), 10);
  tw->time().SetTimeScale(0.05);  // slow motion: fixed step 0.001
  tw.Step(100);
  expect(100, 0.001f);
  EXPECT_EQ(physics->stepCount(), 110);
  tw->time().SetTimeScale(1);
  tw.Step(10);
  expect(10, 0.02f);
  EXPECT_EQ(physics->stepCount(), 120);
  EXPECT_NEAR(ball.transform().position().y, y, 1e-3f);
  EXPECT_NEAR(ball.GetComponent<Rigidbody>()->velocity().y, v, 1e-3f);
}

TEST(StepSizes, BounceKeepsItsShareAtBothStepSizes) {
  for (double scale : {1.0, 0.05}) {
    testing_support::TestWorld tw(0.02);
    auto& physics = tw->AddService(std::make_unique<PhysicsWorld>());
    tw->time().SetTimeScale(scale);
    SceneObject& floor = tw->CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({10, 1, 10});
    SceneObject& ball = tw->CreateObject("Ball");
    ball.transform().SetPosition({0, 1.25f, 0});
    auto& sphere = ball.AddComponent<SphereCollider>();
    sphere.SetRadius(0.25f);
    sphere.SetMaterial({0.8f, 0.6f, PhysicsCombine::Maximum, PhysicsCombine::Average});
    Rigidbody& rb = ball.AddComponent<Rigidbody>();
    float fastestDown = 0, fastestUp = 0;
    bool bounced = false;
    while (!bounced || rb.velocity().y > 0) {
      tw.Step(1);
      const float vy = rb.velocity().y;
      if (!bounced) fastestDown = std::min(fastestDown, vy);
      if (vy > 0) bounced = true, fastestUp = std::max(fastestUp, vy);
      ASSERT_LT(physics.stepCount(), 5000);
    }
    EXPECT_GT(fastestUp / -fastestDown, 0.78f) << "fixed step " << tw->time().fixedDeltaTime;
    EXPECT_LT(fastestUp / -fastestDown, 0.95f);
  }
}

TEST_F(FixedSteps, FastBallsDoNotTunnelThroughThinWalls) {
  physics->SetGravity({0, 0, 0});
  Box("Wall", {2, 0, 0}, {0.05f, 4, 4});
  SceneObject& ball = Ball("Ball", {0, 0, 0}, 0.1f);
  ball.GetComponent<Rigidbody>()->SetVelocity({60, 0, 0});  // 1.2 units a step
  Record(ball);
  tw.Step(10);
  EXPECT_LT(ball.transform().position().x, 2.f);
  EXPECT_EQ(Of("contact").size(), 1u);
}

}  // namespace
}  // namespace physics_test
