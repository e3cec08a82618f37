// Contact-began reports: once per touching pair, to both sides, with
// normals toward the receiver and the speed from before the step.
#include <cmath>
#include <functional>

#include "tests/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

using ContactReports = PhysicsScene;

TEST_F(ContactReports, ResterGetsOneContactWithUpNormalAndImpactSpeed) {
  SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  SceneObject& ball = Ball("Ball", {0, 2.25f, 0});
  Record(floor);
  Record(ball);
  Steps(150);  // three seconds: the ball lands and rests

  const auto contacts = Of("contact");
  ASSERT_EQ(contacts.size(), 2u);
  const float impact = std::sqrt(2 * 9.81f * 2.0f);
  for (const Report& r : contacts) {
    const bool isBall = r.self == "Ball";
    EXPECT_EQ(r.other, isBall ? "Floor" : "Ball");
    EXPECT_EQ(r.step, contacts[0].step);
    ASSERT_FALSE(r.points.empty());
    const ContactPoint& p = r.points[0];
    // Floor faces give exact normals: the burst effects test x == 0.
    EXPECT_EQ(p.normal.x, 0.f);
    EXPECT_EQ(p.normal.z, 0.f);
    EXPECT_NEAR(p.normal.y, isBall ? 1.f : -1.f, 1e-6f);
    EXPECT_NEAR(p.point.y, 0.f, 0.02f);
    // Other minus receiver: the floor sees the ball coming down at impact speed.
    EXPECT_NEAR(r.relativeVelocity.y, isBall ? impact : -impact, 0.25f);
  }
  EXPECT_EQ(contacts[0].otherCollider, (contacts[0].self == "Ball" ? floor : ball).GetComponent<Collider>());
}

TEST_F(ContactReports, EveryBounceIsANewContactAndVelocityInsideIsAfterTheStep) {
  SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  Ball("Ball", {0, 2.25f, 0}, 0.25f, 0.8f);
  Record(floor);
  Steps(250);
  const auto hits = Of("contact");
  ASSERT_GE(hits.size(), 3u);
  float last = 1e9f;
  for (const Report& r : hits) {
    const float falling = -r.relativeVelocity.y;  // the ball, as the floor sees it
    EXPECT_GT(falling, 0.f);
    EXPECT_LT(falling, last);
    // Read inside the report, the ball has already bounced.
    EXPECT_GT(r.otherVelocityInside.y, 0.f);
    EXPECT_NEAR(r.otherVelocityInside.y / falling, 0.8f, 0.06f);
    last = falling;
  }
}

TEST_F(ContactReports, HeadOnBallsSeeEachOtherFromTheirOwnSide) {
  physics->SetGravity({0, 0, 0});
  SceneObject& a = Ball("A", {-1, 0, 0});
  SceneObject& b = Ball("B", {1, 0, 0});
  a.GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
  b.GetComponent<Rigidbody>()->SetVelocity({-2, 0, 0});
  Record(a);
  Record(b);
  Steps(40);
  const auto contacts = Of("contact");
  ASSERT_EQ(contacts.size(), 2u);
  for (const Report& r : contacts) {
    const float side = r.self == "A" ? -1.f : 1.f;  // A is on the left
    EXPECT_NEAR(r.points.at(0).normal.x, side, 1e-4f) << r.self;
    EXPECT_NEAR(r.relativeVelocity.x, side * 5.f, 1e-4f) << r.self;
    EXPECT_NEAR(r.points.at(0).point.x, 0.15f, 0.03f);  // where they met
  }
}

TEST_F(ContactReports, ReportNamesTheColliderOfACompoundThatWasHit) {
  // One static object with two boxes side by side, the second offset.
  SceneObject& floor = tw->CreateObject("Floor");
  floor.AddComponent<BoxCollider>().SetSize({2, 1, 2});
  auto& right = floor.AddComponent<BoxCollider>();
  right.SetSize({2, 1, 2});
  right.SetCenter({3, 0, 0});
  Ball("Ball", {3, 1.5f, 0});
  Record(floor);
  Steps(60);
  const auto contacts = Of("contact");
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0].self, "Floor");
  EXPECT_NEAR(contacts[0].points.at(0).point.x, 3.f, 0.05f);
  // The ball's side names the offset box.
  reports.clear();
  SceneObject& ball2 = Ball("Ball2", {3.8f, 1.5f, 0});
  Record(ball2);
  Steps(60);
  const auto second = Of("contact");
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.back().self, "Ball2");
  EXPECT_EQ(second.back().otherCollider, &right);
}

TEST_F(ContactReports, ContactsBegunInOneStepComeInTheOrderOfTheirColliders) {
  // Three spheres of one body land flat in the same step. A collider that
  // joins again goes last among its body's parts, so Bullet meets them in
  // another order than the order they were made in (their ids).
  SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  SceneObject& bar = tw->CreateObject("Bar");
  bar.transform().SetPosition({0, 1, 0});
  std::vector<SphereCollider*> parts;
  for (float x : {-0.6f, 0.f, 0.6f}) {
    auto& s = bar.AddComponent<SphereCollider>();
    s.SetRadius(0.2f);
    s.SetCenter({x, 0, 0});
    parts.push_back(&s);
  }
  bar.AddComponent<Rigidbody>();
  for (int i : {0, 1}) {
    parts[i]->SetEnabled(false);
    parts[i]->SetEnabled(true);
  }
  Record(floor);
  Record(bar);
  Steps(60);
  std::vector<const Collider*> floorSaw, barSaw;
  for (const Report& r : Of("contact")) {
    EXPECT_EQ(r.step, reports.front().step);
    (r.self == "Floor" ? floorSaw : barSaw).push_back(r.otherCollider);
  }
  EXPECT_EQ(floorSaw, std::vector<const Collider*>(parts.begin(), parts.end()));
  EXPECT_EQ(barSaw, std::vector<const Collider*>(3, floor.GetComponent<Collider>()));
  // Each report holds the points under its own sphere, both sides the same
  // points with the normals turned.
  std::vector<const Report*> floorReports, barReports;
  for (const Report& r : reports)
    if (r.kind == "contact") (r.self == "Floor" ? floorReports : barReports).push_back(&r);
  ASSERT_EQ(floorReports.size(), 3u);
  ASSERT_EQ(barReports.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const Report& f = *floorReports[i];
    const Report& b = *barReports[i];
    const float x = static_cast<const SphereCollider*>(f.otherCollider)->center().x;
    ASSERT_FALSE(f.points.empty());
    ASSERT_EQ(b.points.size(), f.points.size());
    for (size_t k = 0; k < f.points.size(); ++k) {
      EXPECT_NEAR(f.points[k].point.x, x, 0.05f) << i;
      EXPECT_EQ(f.points[k].normal, vec3(0, -1, 0)) << i;
      EXPECT_EQ(b.points[k].point, f.points[k].point) << i;
      EXPECT_EQ(b.points[k].normal, -f.points[k].normal) << i;
    }
  }
}

TEST_F(ContactReports, StaticAndKinematicCollidersDoNotReportToEachOther) {
  SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  SceneObject& paddle = Box("Paddle", {0, 0.2f, 0}, {1, 1, 1});
  paddle.AddComponent<Rigidbody>().SetKinematic(true);
  Record(floor);
  Record(paddle);
  Steps(20);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ContactReports, TheSpeedReportedIsTheOneTheStepBeganWith) {
  // However game code set it between steps. Most cases put the ball into
  // the floor too, so the contact begins at the very next step.
  physics->SetGravity({0, 0, 0});
  SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  Record(floor);
  const vec3 dent(0, 0.24f, 0);
  struct Case {
    const char* what;
    std::function<void(SceneObject&, Rigidbody&)> change;
  };
  const Case cases[] = {
      {"nothing", [](SceneObject&, Rigidbody&) {}},
      {"set", [&](SceneObject& o, Rigidbody& rb) {
         o.transform().SetPosition(dent);
         rb.SetVelocity({0.5f, -4, 0});
       }},
      {"pushed", [&](SceneObject& o, Rigidbody& rb) {
         o.transform().SetPosition(dent);
         rb.AddImpulse({0, -3, 1});
       }},
      {"set, then heavier", [&](SceneObject& o, Rigidbody& rb) {
         rb.SetVelocity({0, -5, 0});
         rb.SetMass(3);
         o.transform().SetPosition(dent);
       }},
      {"put to sleep", [&](SceneObject& o, Rigidbody& rb) {
         o.transform().SetPosition(dent);
         rb.Sleep();
         rb.WakeUp();
       }},
      {"away and back with a speed of its own", [&](SceneObject& o, Rigidbody& rb) {
         rb.SetEnabled(false);
         rb.SetVelocity({1, -4.5f, 0});
         rb.SetEnabled(true);
         o.transform().SetPosition(dent);
       }},
      {"teleported, keeping its speed", [&](SceneObject& o, Rigidbody&) { o.transform().SetPosition(dent); }},
      {"held in the floor, then let go", [&](SceneObject& o, Rigidbody& rb) {
         rb.SetKinematic(true);
         o.transform().SetPosition(dent);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reports.clear();
    SceneObject& ball = Ball("Ball", {0, 0.36f, 0});
    Rigidbody& rb = *ball.GetComponent<Rigidbody>();
    rb.SetVelocity({0, -1, 0});
    Steps(3);
    c.change(ball, rb);
    std::vector<vec3> before;  // the ball's velocity before each step from here
    for (int i = 0; i < 100 && Of("contact").empty(); ++i) {
      if (i == 1 && rb.isKinematic()) rb.SetKinematic(false);
      before.push_back(rb.velocity());
      Steps(1);
    }
    const auto hits = Of("contact");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].relativeVelocity, before.back());
    if (std::string(c.what) != "nothing") EXPECT_LE(before.size(), 2u) << "began at once";
    tw->DestroyImmediate(ball);
  }
}

}  // namespace
}  // namespace physics_test
