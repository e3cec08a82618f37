// Rigid bodies: kinematic switching, the ball held in a moving hand,
// physics moves, gravity, impulses, sleep, and transforms written by game code.
#include "tests/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

using Bodies = PhysicsScene;

TEST_F(Bodies, KinematicSwitchKeepsThePoseBothWays) {
  SceneObject& ball = Ball("Ball", {0, 10, 0});
  Rigidbody& rb = *ball.GetComponent<Rigidbody>();
  Steps(20);
  const vec3 atSwitch = ball.transform().position();
  ASSERT_LT(atSwitch.y, 9.5f);
  ASSERT_LT(rb.velocity().y, -3.f);

  rb.SetKinematic(true);
  EXPECT_EQ(rb.position(), atSwitch);
  EXPECT_EQ(rb.velocity(), vec3(0.f));
  Steps(20);
  EXPECT_EQ(ball.transform().position(), atSwitch);
  EXPECT_EQ(rb.position(), atSwitch);

  rb.SetKinematic(false);
  EXPECT_EQ(rb.position(), atSwitch);
  EXPECT_EQ(rb.velocity(), vec3(0.f));  // it starts again from rest
  Steps(1);
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-4f);
  EXPECT_LT(ball.transform().position().y, atSwitch.y);
}

TEST_F(Bodies, HeldBallFollowsItsMovingParentEveryStep) {
  SceneObject& hand = tw->CreateObject("Hand");
  hand.transform().SetPosition({-2, 1, 0});
  SceneObject& ball = Ball("Ball", {5, 0.25f, 0});
  Box("Floor", {0, -0.5f, 0}, {20, 1, 4});
  Rigidbody& rb = *ball.GetComponent<Rigidbody>();
  Steps(5);

  // What the throw controller does on touch-down.
  rb.SetKinematic(true);
  ball.transform().SetParent(&hand.transform(), true);
  ball.transform().SetLocalPosition({0, 0, 0});
  for (int i = 0; i < 30; ++i) {
    hand.transform().SetPosition({-2 + 0.1f * i, 1 + 0.02f * i, 0});
    Steps(1);
    const vec3 want = hand.transform().position();
    ASSERT_EQ(rb.position(), want) << "step " << i;
    // Bullet itself has it there: a ray from above finds the ball.
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast(want + vec3(0, 3, 0), {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.collider, ball.GetComponent<Collider>());
    EXPECT_NEAR(hit.point.y, want.y + 0.25f, 1e-4f);
  }
  // Letting go: back to the old parent, dynamic, falling from the hand.
  const vec3 release = ball.transform().position();
  ball.transform().SetParent(nullptr, true);
  rb.SetKinematic(false);
  rb.AddImpulse({2, 0, 0});
  EXPECT_NEAR(rb.velocity().x, 2.f, 1e-5f);
  Steps(1);
  EXPECT_NEAR(ball.transform().position().x, release.x + 2 * 0.02f, 1e-4f);
}

TEST_F(Bodies, HeldBallCarriedByItsParentPushesWhatItMeets) {
  // Moving the parent is travel, not a teleport: the ball has the hand's speed.
  physics->SetGravity({0, 0, 0});
  SceneObject& hand = tw->CreateObject("Hand");
  SceneObject& ball = Ball("Ball", {0, 0, 0});
  ball.GetComponent<Rigidbody>()->SetKinematic(true);
  ball.transform().SetParent(&hand.transform(), true);
  SceneObject& crate = Box("Crate", {1, 0, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody& c = crate.AddComponent<Rigidbody>();
  for (int i = 1; i <= 10; ++i) {
    hand.transform().SetPosition({0.1f * i, 0, 0});
    Steps(1);
  }
  EXPECT_GT(c.velocity().x, 3.f);  // the hand moves at 5 units per second
}

TEST_F(Bodies, PhysicsMoveOfAKinematicBodyPushesWhatItMeets) {
  physics->SetGravity({0, 0, 0});
  SceneObject& paddle = Box("Paddle", {0, 0, 0}, {0.5f, 2, 2});
  Rigidbody& p = paddle.AddComponent<Rigidbody>();
  p.SetKinematic(true);
  SceneObject& crate = Box("Crate", {1.0f, 0, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody& c = crate.AddComponent<Rigidbody>();
  for (int i = 1; i <= 10; ++i) {
    p.MovePosition({0.1f * i, 0, 0});
    EXPECT_EQ(paddle.transform().position().x, 0.1f * (i - 1)) << "moves during the step, not before";
    Steps(1);
    EXPECT_FLOAT_EQ(paddle.transform().position().x, 0.1f * i);
  }
  EXPECT_GT(c.velocity().x, 1.f);  // pushed at about the paddle's 5 units per second
  EXPECT_GT(crate.transform().position().x, 1.05f);
}

TEST_F(Bodies, GravityFlagImpulseAndSleep) {
  struct Case {
    const char* what;
    bool gravity;
    vec3 impulse;
    bool sleep;
    vec3 expectedVelocity;  // after one second
  };
  const Case cases[] = {
      {"falls", true, {0, 0, 0}, false, {0, -9.81f, 0}},
      {"floats", false, {0, 0, 0}, false, {0, 0, 0}},
      {"pushed without gravity", false, {4, 0, 2}, false, {2, 0, 1}},  // mass 2
      {"asleep in the air", true, {0, 0, 0}, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& ball = Ball("Ball", {0, 100, 0});
    Rigidbody& rb = *ball.GetComponent<Rigidbody>();
    rb.SetMass(2);
    rb.SetUseGravity(c.gravity);
    rb.AddImpulse(c.impulse);
    if (c.sleep) rb.Sleep();
    EXPECT_EQ(rb.IsSleeping(), c.sleep);
    Steps(50);
    EXPECT_NEAR(rb.velocity().x, c.expectedVelocity.x, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, c.expectedVelocity.y, 1e-2f);
    EXPECT_NEAR(rb.velocity().z, c.expectedVelocity.z, 1e-3f);
    if (c.sleep) {
      EXPECT_EQ(ball.transform().position(), vec3(0, 100, 0));
      rb.WakeUp();
      Steps(1);
      EXPECT_LT(rb.velocity().y, 0.f);
    }
    tw->DestroyImmediate(ball);
  }
}

TEST_F(Bodies, TransformWrittenByGameCodeTeleportsKeepingVelocity) {
  physics->SetGravity({0, 0, 0});
  SceneObject& ball = Ball("Ball", {0, 0, 0});
  Rigidbody& rb = *ball.GetComponent<Rigidbody>();
  rb.SetVelocity({1, 0, 0});
  Steps(10);
  ball.transform().SetPosition({-5, 3, 0});
  Steps(1);
  EXPECT_NEAR(ball.transform().position().x, -5 + 0.02f, 1e-5f);
  EXPECT_NEAR(ball.transform().position().y, 3, 1e-6f);
  EXPECT_NEAR(rb.velocity().x, 1, 1e-6f);
}

TEST_F(Bodies, ChildBodiesAreWrittenAfterTheirParents) {
  // A dynamic body under a dynamic parent ends where Bullet has it.
  physics->SetGravity({0, -9.81f, 0});
  SceneObject& parent = Ball("Parent", {0, 5, 0});
  SceneObject& child = Ball("Child", {3, 5, 0});
  child.transform().SetParent(&parent.transform(), true);
  parent.GetComponent<Rigidbody>()->SetVelocity({0, 0, 1});
  child.GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
  Steps(25);
  const vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 3 + 0.5f, 1e-4f);
  EXPECT_NEAR(p.z, 0, 1e-4f);
  EXPECT_NEAR(glm::length(child.GetComponent<Rigidbody>()->position() - p), 0.f, 1e-5f);
}

}  // namespace
}  // namespace physics_test
