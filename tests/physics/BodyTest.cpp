// Rigid bodies: kinematic switching, the ball held in a moving hand,
// physics moves, gravity, impulses, sleep, and transforms written by game code.
#include <functional>

#include "tests/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

using Bodies = PhysicsScene;

TEST_F(Bodies, KinematicSwitchKeepsThePoseBothWays) {
  SceneObject& ball = Ball("Ball", {0, 10, 0});
  Rigidbody& rb = *ball.GetComponent<Rigidbody>();
  // Twenty steps of 0.02 s are 0.4 s of falling: a speed near -3.9 and a drop near 0.8. The two
  // asserts below prove the ball is really moving, so the zero velocity checked after the switch
  // means something.
  Steps(20);
  const vec3 atSwitch = ball.transform().position();
  ASSERT_LT(atSwitch.y, 9.5f);
  ASSERT_LT(rb.velocity().y, -3.f);

  rb.SetKinematic(true);
  // Compared exactly, and before any step: the switch itself must leave the pose alone and drop
  // the velocity.
  EXPECT_EQ(rb.position(), atSwitch);
  EXPECT_EQ(rb.velocity(), vec3(0.f));
  Steps(20);
  EXPECT_EQ(ball.transform().position(), atSwitch);
  EXPECT_EQ(rb.position(), atSwitch);

  rb.SetKinematic(false);
  EXPECT_EQ(rb.position(), atSwitch);
  EXPECT_EQ(rb.velocity(), vec3(0.f));  // it starts again from rest
  Steps(1);
  // One step from rest gains 9.81 * 0.02, about 0.196. A fall speed kept from before the switch
  // would show as roughly -4.1 instead.
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-4f);
  EXPECT_LT(ball.transform().position().y, atSwitch.y);
}

TEST_F(Bodies, HeldBallFollowsItsMovingParentEveryStep) {
  SceneObject& hand = tw->CreateObject("Hand");
  hand.transform().SetPosition({-2, 1, 0});
  SceneObject& ball = Ball("Ball", {5, 0.25f, 0});
  // The floor's top is at y 0, so the ball of radius 0.25 placed at y 0.25 starts out resting on
  // it.
  Box("Floor", {0, -0.5f, 0}, {20, 1, 4});
  Rigidbody& rb = *ball.GetComponent<Rigidbody>();
  Steps(5);

  // What the throw controller does on touch-down.
  rb.SetKinematic(true);
  ball.transform().SetParent(&hand.transform(), true);
  // Reparenting alone keeps the world pose, which would leave the ball at x 5. Zeroing the local
  // position is what puts it in the hand.
  ball.transform().SetLocalPosition({0, 0, 0});
  for (int i = 0; i < 30; ++i) {
    // The first pass writes the position the hand already has, and the last one reaches (0.9,
    // 1.58, 0).
    hand.transform().SetPosition({-2 + 0.1f * i, 1 + 0.02f * i, 0});
    Steps(1);
    const vec3 want = hand.transform().position();
    ASSERT_EQ(rb.position(), want) << "step " << i;
    // Bullet itself has it there: a ray from above finds the ball.
    RaycastHit hit;
    // The ray starts 3 above the expected centre and reaches 10 down. The floor lies below the
    // whole path, so a ball left behind in Bullet would give the floor as the hit, not a miss.
    ASSERT_TRUE(physics->Raycast(want + vec3(0, 3, 0), {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.collider, ball.GetComponent<Collider>());
    EXPECT_NEAR(hit.point.y, want.y + 0.25f, 1e-4f);
  }
  // Letting go: back to the old parent, dynamic, falling from the hand.
  const vec3 release = ball.transform().position();
  ball.transform().SetParent(nullptr, true);
  rb.SetKinematic(false);
  // The impulse comes after the body is dynamic again and shows in the velocity at once, before
  // any step. An impulse of 2 giving a speed of 2 means the ball's mass is 1.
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
  // The crate's near face is at x 0.75 and the ball's radius is 0.25, so they meet when the hand
  // reaches 0.5, at the fifth of ten moves. The remaining moves drive the ball on into the crate.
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
    // The move is only a request until the step carries it out. In the first pass the transform
    // must still read 0 after this call and 0.1 after the step.
    p.MovePosition({0.1f * i, 0, 0});
    EXPECT_EQ(paddle.transform().position().x, 0.1f * (i - 1)) << "moves during the step, not before";
    Steps(1);
    EXPECT_FLOAT_EQ(paddle.transform().position().x, 0.1f * i);
  }
  EXPECT_GT(c.velocity().x, 1.f);  // pushed at about the paddle's 5 units per second
  // The crate starts at x 1, so this asks for real travel as well as speed.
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
    // The mass is set before the impulse because the velocity gained is impulse over mass: (4, 0,
    // 2) / 2 gives (2, 0, 1).
    rb.AddImpulse(c.impulse);
    // Sleep comes after the other writes, so the state checked next is the one it leaves.
    if (c.sleep) rb.Sleep();
    EXPECT_EQ(rb.IsSleeping(), c.sleep);
    // Fifty steps of 0.02 s make the one second the table's velocities are given for.
    Steps(50);
    EXPECT_NEAR(rb.velocity().x, c.expectedVelocity.x, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, c.expectedVelocity.y, 1e-2f);
    EXPECT_NEAR(rb.velocity().z, c.expectedVelocity.z, 1e-3f);
    if (c.sleep) {
      // Exact, because a sleeping body must not be moved at all. Waking it then has to bring
      // gravity back within one step.
      EXPECT_EQ(ball.transform().position(), vec3(0, 100, 0));
      rb.WakeUp();
      Steps(1);
      EXPECT_LT(rb.velocity().y, 0.f);
    }
    // The next case puts its ball at the same point, so this one has to be gone by then.
    tw->DestroyImmediate(ball);
  }
}

TEST_F(Bodies, TransformWrittenByGameCodeTeleportsKeepingVelocity) {
  physics->SetGravity({0, 0, 0});
  SceneObject& ball = Ball("Ball", {0, 0, 0});
  Rigidbody& rb = *ball.GetComponent<Rigidbody>();
  rb.SetVelocity({1, 0, 0});
  Steps(10);
  // Ten steps have brought the ball to x 0.2. The next step must go on from the written place, to
  // -4.98, and not put back Bullet's own pose, which would give about 0.22.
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
  // Keeps the child's world pose, so it still starts at x 3.
  child.transform().SetParent(&parent.transform(), true);
  parent.GetComponent<Rigidbody>()->SetVelocity({0, 0, 1});
  child.GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
  Steps(25);
  // After 25 steps, half a second, the child's own speed has taken it to x 3.5. The parent has
  // moved 0.5 along z meanwhile; a child written before its parent would be dragged along z by the
  // parent's later write.
  const vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 3 + 0.5f, 1e-4f);
  EXPECT_NEAR(p.z, 0, 1e-4f);
  EXPECT_NEAR(glm::length(child.GetComponent<Rigidbody>()->position() - p), 0.f, 1e-5f);
}

TEST_F(Bodies, EveryTransformWriteReachesBulletAtTheNextStep) {
  // Right after a step, Bullet has each kinematic body where its transform
  // was right before it, whatever was written between (often nothing). A
  // second world steps in between with writes of its own.
  physics->SetGravity({0, 0, 0});
  testing_support::TestWorld other(0.02);
  other->AddService(std::make_unique<PhysicsWorld>()).SetGravity({0, 0, 0});
  // The pose is written before parenting, and parenting keeps it, so the position passed in is a
  // world position even for an object with a parent.
  auto kinematic = [](testing_support::TestWorld& w, const char* name, vec3 at, SceneObject* parent) -> SceneObject& {
    SceneObject& o = w->CreateObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<SphereCollider>().SetRadius(0.2f);
    o.AddComponent<Rigidbody>().SetKinematic(true);
    if (parent) o.transform().SetParent(&parent->transform(), true);
    return o;
  };
  SceneObject& carrier = Ball("Carrier", {0, -5, 10});  // moved by the steps while awake
  Rigidbody& carrierBody = *carrier.GetComponent<Rigidbody>();
  SceneObject& handA = tw->CreateObject("HandA");
  SceneObject& handB = tw->CreateObject("HandB");
  handB.transform().SetPosition({0, 0, 6});
  SceneObject& arm = tw->CreateObject("Arm");
  arm.transform().SetParent(&handA.transform(), true);
  std::vector<SceneObject*> watched = {&kinematic(tw, "OnCarrier", {0, -3, 10}, &carrier),
                                       &kinematic(tw, "OnArm", {0, 0, -3}, &arm),
                                       &kinematic(tw, "Loose", {3, 0, -3}, nullptr)};
  // These refer to the objects, not to elements of the vector, so they stay valid when a later
  // push_back makes it grow.
  SceneObject& onArm = *watched[1];
  SceneObject& loose = *watched[2];
  SceneObject& post = Box("Post", {-3, 0, 0}, {0.5f, 1, 0.5f});  // no body: found by a ray
  post.transform().SetParent(&arm.transform(), true);
  SceneObject& otherHand = other->CreateObject("OtherHand");
  SceneObject& otherBall = kinematic(other, "OtherBall", {0, 1, 0}, &otherHand);
  SceneObject& otherSpare = other->CreateObject("OtherSpare");

  const vec3 dx(0.25f, 0, 0), dz(0, 0, 0.5f);
  struct Write {
    const char* what;
    std::function<void()> act;
  };
  // The order matters, as entries build on earlier ones: a ball changes hands and returns, and a
  // newcomer joins, is held and leaves. Each round therefore ends with the same three watched
  // bodies it began with.
  const Write writes[] = {
      {"a parent moved by the steps", [&] { carrierBody.SetVelocity({1, 0, 0}); }},
      {"own position", [&] { loose.transform().SetPosition(loose.transform().position() + dx); }},
      {"own rotation", [&] { loose.transform().Rotate({0, 30, 0}); }},
      {"grandparent", [&] { handA.transform().Translate(dz); }},
      {"parent's local pose", [&] { arm.transform().SetLocalPosition(arm.transform().localPosition() + dx); }},
      {"parent turns", [&] { arm.transform().Rotate({0, 0, 20}); }},
      {"moved to another parent", [&] { onArm.transform().SetParent(&handB.transform(), true); }},
      {"new parent", [&] { handB.transform().Translate(dx); }},
      {"old parent", [&] { handA.transform().Translate(-dz); }},
      {"back, then the hand it left", [&] {
         // The ball is back under the arm before the other hand moves, so that move must no longer
         // carry it.
         onArm.transform().SetParent(&arm.transform(), true);
         handB.transform().Translate(dz);
       }},
      {"a body joins", [&] { watched.push_back(&kinematic(tw, "Joined", {5, 0, 0}, nullptr)); }},
      {"the newcomer is put in a hand", [&] {
         watched.back()->transform().SetParent(&handA.transform(), true);
         // HandA's two translations have cancelled out by now, so the newcomer goes from (5, 0, 0)
         // to (1, 1, 0).
         watched.back()->transform().SetLocalPosition({1, 1, 0});
       }},
      {"a body leaves", [&] {
         tw->DestroyImmediate(*watched.back());
         // The pointer dangles once its object is destroyed, and the check reads every entry, so
         // it has to go before the next step.
         watched.pop_back();
         loose.transform().Translate(dz);
       }},
      {"in the other world", [&] {
         otherBall.transform().SetParent(&otherSpare.transform(), true);
         otherSpare.transform().Translate(dx);
         otherHand.transform().Translate(dz);
       }},
  };
  auto check = [&](const std::string& after) {
    std::vector<vec3> before;
    // Positions are taken before the step and compared exactly after it.
    for (SceneObject* o : watched) before.push_back(o->transform().position());
    const vec3 postAt = post.transform().position();
    const vec3 otherAt = otherBall.transform().position();
    Steps(1);
    other.Step(1);
    for (size_t i = 0; i < watched.size(); ++i)
      EXPECT_EQ(watched[i]->GetComponent<Rigidbody>()->position(), before[i]) << watched[i]->name() << " after " << after;
    EXPECT_EQ(otherBall.GetComponent<Rigidbody>()->position(), otherAt) << "after " << after;
    RaycastHit hit;
    const bool found = physics->Raycast(postAt + vec3(0, 3, 0), {0, -1, 0}, hit, 10);
    EXPECT_TRUE(found && hit.collider == post.GetComponent<Collider>())
        << "post after " << after << (found ? " hit " + hit.collider->gameObject().name() : std::string(" missed"));
  };
  for (int round = 0; round < 3; ++round) {
    for (const Write& w : writes) {
      // Sleeping before each write stops the carrier, so it travels only in the three steps that
      // follow its own entry.
      carrierBody.Sleep();
      w.act();
      check(w.what);
      check(std::string("nothing after ") + w.what);
      check(std::string("nothing again after ") + w.what);
    }
  }
  // Three rounds of three checks, one step each, at 1 unit per second: 9 * 0.02 = 0.18.
  EXPECT_NEAR(carrier.transform().position().x, 3 * 3 * 0.02f, 1e-5f);
}

TEST_F(Bodies, ABodyChangedAloneKeepsItsShapesOnlyWhileTheyFit) {
  // A ray from above finds the top of what Bullet holds after each change.
  physics->SetGravity({0, 0, 0});
  struct Case {
    const char* what;
    std::function<void(SceneObject&, Rigidbody&)> change;
    float top;  // above the ball's centre
  };
  const Case cases[] = {
      {"heavier", [](SceneObject&, Rigidbody& rb) { rb.SetMass(4); }, 0.25f},
      {"grown, then heavier", [](SceneObject& o, Rigidbody& rb) {
         o.transform().SetLocalScale(vec3(2.f));
         rb.SetMass(4);
       }, 0.5f},
      {"grown, then kinematic", [](SceneObject& o, Rigidbody& rb) {
         o.transform().SetLocalScale(vec3(3.f));
         rb.SetKinematic(true);
       }, 0.75f},
      {"wider, then dragged", [](SceneObject& o, Rigidbody& rb) {
         o.GetComponent<SphereCollider>()->SetRadius(0.4f);
         rb.SetDrag(1);
       }, 0.4f},
      {"a box on top, then kinematic and back", [](SceneObject& o, Rigidbody& rb) {
         // The box is centred on the ball and 1.4 high, so its top at 0.7 stands above the
         // sphere's 0.25.
         o.AddComponent<BoxCollider>().SetSize({0.2f, 1.4f, 0.2f});
         rb.SetKinematic(true);
         rb.SetKinematic(false);
       }, 0.7f},
      {"its sphere off, kinematic, on again", [](SceneObject& o, Rigidbody& rb) {
         o.GetComponent<SphereCollider>()->SetEnabled(false);
         rb.SetKinematic(true);
         // The sphere returns while the body is still kinematic, so the switch back to dynamic
         // must include it.
         o.GetComponent<SphereCollider>()->SetEnabled(true);
         rb.SetKinematic(false);
       }, 0.25f},
      {"its body gone and back", [](SceneObject&, Rigidbody& rb) {
         rb.SetEnabled(false);
         rb.SetEnabled(true);
       }, 0.25f},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& ball = Ball("Ball", {x, 0, 0});
    Rigidbody& rb = *ball.GetComponent<Rigidbody>();
    // One step with the original sphere first, so the change is made to a body that has already
    // been simulated.
    Steps(1);
    c.change(ball, rb);
    // Looking after three steps in a row also catches a shape that is right at first and lost
    // later.
    for (int i = 0; i < 3; ++i) {
      Steps(1);
      RaycastHit hit;
      ASSERT_TRUE(physics->Raycast({x, 5, 0}, {0, -1, 0}, hit, 10));
      EXPECT_NEAR(hit.point.y, c.top, 0.01f) << "step " << i;
    }
    tw->DestroyImmediate(ball);
    x += 5;
  }
}

}  // namespace
}  // namespace physics_test
