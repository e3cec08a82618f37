// Kinematic physics moves: spread over the steps of the frame, and pushing
// no faster than the mover means, at either step size; pairs set aside.
#include <functional>

#include "tests/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

// Notes a body's x after every fixed step (it runs after the physics).
struct StepProbe final : Service {
  const SceneObject* body = nullptr;
  std::vector<float> xs;
  void FixedStep(World&, double) override { xs.push_back(body->transform().position().x); }
};

SceneObject& Pusher(testing_support::TestWorld& tw, vec3 at) {
  SceneObject& o = tw->CreateObject("Pusher");
  o.transform().SetPosition(at);
  o.AddComponent<BoxCollider>().SetSize({1, 1, 1});
  o.AddComponent<Rigidbody>().SetKinematic(true);
  return o;
}

TEST(KinematicMoves, AFramesMoveIsSpreadEvenlyOverItsSteps) {
  testing_support::TestWorld tw(0.08);  // four steps of 0.02 a frame
  tw->AddService(std::make_unique<PhysicsWorld>());
  SceneObject& pusher = Pusher(tw, {0, 5, 0});
  auto& probe = tw->AddService(std::make_unique<StepProbe>());
  probe.body = &pusher;
  tw.Step(1);
  probe.xs.clear();
  pusher.GetComponent<Rigidbody>()->MovePosition({4, 5, 0});
  tw.Step(1);
  ASSERT_EQ(probe.xs.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(probe.xs[i], i + 1.f, 1e-4f) << "step " << i;
}

// A walk's frame of 0.4 units into a resting ball, at normal speed and in
// slow motion (where the frame's one step is 0.001 s long).
float BallSpeedAfterPush(double timeScale, float pushSpeed) {
  testing_support::TestWorld tw(1.0 / 60);
  tw->AddService(std::make_unique<PhysicsWorld>());
  tw->time().SetTimeScale(timeScale);
  SceneObject& floor = tw->CreateObject("Floor");
  floor.transform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>().SetSize({40, 1, 4});
  SceneObject& pusher = Pusher(tw, {0, 0.5f, 0});
  SceneObject& ball = tw->CreateObject("Ball");
  ball.transform().SetPosition({1.0f, 0.25f, 0});
  ball.AddComponent<SphereCollider>().SetRadius(0.25f);
  Rigidbody& ballRb = ball.AddComponent<Rigidbody>();
  Rigidbody& rb = *pusher.GetComponent<Rigidbody>();
  float fastest = 0;
  for (int frame = 0; frame < 12; ++frame) {
    const vec3 to = rb.position() + vec3(0.4f, 0, 0);
    if (pushSpeed > 0)
      rb.MovePosition(to, pushSpeed);
    else
      rb.MovePosition(to);
    tw.Step(1);
    fastest = std::max(fastest, glm::length(ballRb.velocity()));
  }
  return fastest;
}

TEST(KinematicMoves, APushSpeedCapsWhatAMoveHandsToABall) {
  struct Case {
    double timeScale;
    float pushSpeed;  // 0: a plain move
    float least, most;
  };
  const Case cases[] = {
      {1.0, 5, 1, 12},      // the ball is pushed along, at about the push
      {0.05, 5, 1, 12},     // the same in slow motion
      {0.05, 0, 100, 1e9},  // a plain move hands on its frame's step: hundreds a second
  };
  for (const Case& c : cases) {
    const float v = BallSpeedAfterPush(c.timeScale, c.pushSpeed);
    EXPECT_GE(v, c.least) << "scale " << c.timeScale << " push " << c.pushSpeed;
    EXPECT_LE(v, c.most) << "scale " << c.timeScale << " push " << c.pushSpeed;
  }
}

TEST_F(PhysicsScene, AnIgnoredPairPassesThroughUntilItTouchesAgain) {
  SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  SceneObject& through = Ball("Through", {-2, 1, 0});
  SceneObject& lands = Ball("Lands", {2, 1, 0});
  physics->IgnoreCollision(through, floor);
  Steps(60);
  EXPECT_LT(through.transform().position().y, -1.f);
  EXPECT_NEAR(lands.transform().position().y, 0.25f, 0.02f);
  physics->IgnoreCollision(through, floor, false);
  through.transform().SetPosition({-2, 1, 0});
  through.GetComponent<Rigidbody>()->SetVelocity(vec3(0.f));
  Steps(60);
  EXPECT_NEAR(through.transform().position().y, 0.25f, 0.02f);
}

TEST_F(PhysicsScene, LayersSetApartDoNotTouch) {
  Box("Floor", {0, -0.5f, 0}, {10, 1, 10}, 8);
  SceneObject& apart = Ball("Apart", {-2, 1, 0});
  apart.SetLayer(11);
  SceneObject& lands = Ball("Lands", {2, 1, 0});
  lands.SetLayer(12);
  physics->SetLayerCollision(11, 8, false);
  Steps(60);
  EXPECT_LT(apart.transform().position().y, -1.f);
  EXPECT_NEAR(lands.transform().position().y, 0.25f, 0.02f);
}

// The pair filter keeps what it asks of each object beside the object:
// layers changed in the world and bodies remade must reach it.
TEST_F(PhysicsScene, PairsFollowLayersAndBodiesChangedInTheWorld) {
  struct Case {
    const char* name;
    int ballLayer;
    std::function<void(SceneObject& ball, SceneObject& floor)> change;  // while the ball falls
    bool lands;
  };
  const Case cases[] = {
      {"set apart", 11, nullptr, false},
      {"ball leaves the layer set apart", 11, [](SceneObject& b, SceneObject&) { b.SetLayer(12); }, true},
      {"ball joins the layer set apart", 12, [](SceneObject& b, SceneObject&) { b.SetLayer(11); }, false},
      {"floor leaves the layer", 11, [](SceneObject&, SceneObject& f) { f.SetLayer(9); }, true},
      {"there and back", 12,
       [](SceneObject& b, SceneObject&) {
         b.SetLayer(11);
         b.SetLayer(12);
       },
       true},
      {"remade on the layer set apart", 11,
       [](SceneObject& b, SceneObject&) { b.GetComponent<Rigidbody>()->SetMass(2); }, false},
  };
  for (const Case& c : cases) {
    testing_support::TestWorld world(0.02);
    auto& physics = world->AddService(std::make_unique<PhysicsWorld>());
    physics.SetLayerCollision(11, 8, false);
    SceneObject& floor = world->CreateObject("Floor");
    floor.SetLayer(8);
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({10, 1, 10});
    SceneObject& ball = world->CreateObject("Ball");
    ball.transform().SetPosition({0, 1, 0});
    ball.AddComponent<SphereCollider>().SetRadius(0.25f);
    ball.AddComponent<Rigidbody>();
    ball.SetLayer(c.ballLayer);
    world.Step(5);
    if (c.change) c.change(ball, floor);
    world.Step(60);
    const float y = ball.transform().position().y;
    if (c.lands) EXPECT_NEAR(y, 0.25f, 0.02f) << c.name;
    else EXPECT_LT(y, -1.f) << c.name;
  }

  // A trigger meets a body only on an object with a Rigidbody.
  SceneObject& volume = Box("Volume", {5, 0, 0}, {2, 1, 2});
  volume.GetComponent<BoxCollider>()->SetTrigger(true);
  Record(volume);
  SceneObject& crate = Box("Crate", {5, 0, 0}, {0.5f, 0.5f, 0.5f});
  Steps(3);
  EXPECT_TRUE(Of("enter").empty());
  crate.AddComponent<Rigidbody>().SetKinematic(true);
  Steps(3);
  ASSERT_EQ(Of("enter").size(), 1u);
  EXPECT_EQ(Of("enter")[0].other, "Crate");
}

}  // namespace
}  // namespace physics_test
