// Ray casts and capsule overlaps: closest hit, layer masks, no triggers,
// a caller's fixed buffer.
#include <functional>

#include "tests/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

constexpr int kGround = 8, kWall = 9;

class Queries : public PhysicsScene {
 protected:
  Queries() {
    floor = &Box("Floor", {0, -0.5f, 0}, {20, 1, 4}, kGround);
    near = &Box("NearWall", {3, 2, 0}, {0.5f, 4, 4}, kWall);
    far = &Box("FarWall", {6, 2, 0}, {0.5f, 4, 4}, kWall);
    SceneObject& goal = Box("Goal", {0, 1, 0}, {2, 0.5f, 2}, kGround);
    goal.GetComponent<BoxCollider>()->SetTrigger(true);
  }
  SceneObject* floor;
  SceneObject* near;
  SceneObject* far;
};

TEST_F(Queries, RayFindsTheClosestSolidOnTheMaskedLayers) {
  struct Case {
    const char* what;
    vec3 origin, direction;
    float maxDistance;
    LayerMask mask;
    const char* hit;  // null: no hit
    float distance;
    vec3 normal;
  };
  const Case cases[] = {
      {"down through the goal to the floor", {0, 2, 0}, {0, -1, 0}, 5, LayerMask(), "Floor", 2, {0, 1, 0}},
      {"floor only", {0, 2, 0}, {0, -2, 0}, 5, LayerMask::Layer(kGround), "Floor", 2, {0, 1, 0}},
      {"walls only, looking down", {0, 2, 0}, {0, -1, 0}, 5, LayerMask::Layer(kWall), nullptr, 0, {}},
      {"too short", {0, 2, 0}, {0, -1, 0}, 1.5f, LayerMask(), nullptr, 0, {}},
      {"sideways: the nearer wall", {0, 2, 0}, {1, 0, 0}, 20, LayerMask(), "NearWall", 2.75f, {-1, 0, 0}},
      {"nothing on the mask", {0, 2, 0}, {1, 0, 0}, 20, LayerMask(0), nullptr, 0, {}},
      {"zero direction", {0, 2, 0}, {0, 0, 0}, 20, LayerMask(), nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    const bool found = physics->Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask);
    ASSERT_EQ(found, c.hit != nullptr);
    EXPECT_EQ(physics->Raycast(c.origin, c.direction, c.maxDistance, c.mask), found);
    if (!found) continue;
    EXPECT_EQ(hit.collider->name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-4f);
    EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)), 0, 1e-4f);
    EXPECT_EQ(hit.rigidbody(), nullptr);
  }
}

// A ray asked again is answered from memory only while nothing on its
// layers changed: each change below must show in the second answer. Each
// case has a floor and a ball of its own, away from the others.
TEST_F(Queries, ARepeatedRaySeesEveryChangeOnItsLayers) {
  struct Bits {
    SceneObject* floor;
    SceneObject* ball;
  };
  struct Case {
    const char* what;
    std::function<void(PhysicsWorld&, Bits&)> change;
    const char* after;  // null: no hit
  };
  auto step = [this](int n) { Steps(n); };
  const Case cases[] = {
      {"nothing", [](PhysicsWorld&, Bits&) {}, "CaseFloor"},
      {"a step, the ball still above", [&](PhysicsWorld&, Bits&) { step(1); }, "CaseFloor"},
      {"floor moved, not yet handed over",
       [](PhysicsWorld&, Bits& b) { b.floor->transform().Translate({0, -5, 0}); }, "CaseFloor"},
      {"floor moved and handed over",
       [](PhysicsWorld& p, Bits& b) {
         b.floor->transform().Translate({0, -5, 0});
         p.SyncTransforms();
       },
       nullptr},
      {"floor moved, then a step",
       [&](PhysicsWorld&, Bits& b) {
         b.floor->transform().Translate({0, -5, 0});
         step(1);
       },
       nullptr},
      {"floor collider off", [](PhysicsWorld&, Bits& b) { b.floor->GetComponent<BoxCollider>()->SetEnabled(false); },
       nullptr},
      {"floor to another layer", [](PhysicsWorld&, Bits& b) { b.floor->SetLayer(kWall); }, nullptr},
      {"the ball above falls into the ray", [&](PhysicsWorld&, Bits&) { step(30); }, "CaseBall"},
  };
  float z = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    z += 10;
    Bits b{&Box("CaseFloor", {0, -0.5f, z}, {4, 1, 4}, kGround), &Ball("CaseBall", {0, 2.6f, z})};
    b.ball->SetLayer(kGround);
    const vec3 from(0, 2, z);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast(from, {0, -1, 0}, hit, 2.5f, LayerMask::Layer(kGround)));
    ASSERT_EQ(hit.collider->name(), "CaseFloor");
    c.change(*physics, b);
    hit = RaycastHit{};
    const bool found = physics->Raycast(from, {0, -1, 0}, hit, 2.5f, LayerMask::Layer(kGround));
    EXPECT_EQ(physics->Raycast(from, {0, -1, 0}, 2.5f, LayerMask::Layer(kGround)), found);
    ASSERT_EQ(found, c.after != nullptr);
    if (found) EXPECT_EQ(hit.collider->name(), c.after);
  }
}

TEST_F(Queries, RayNamesTheCompoundChildAndItsBody) {
  SceneObject& crate = tw->CreateObject("Crate");
  crate.transform().SetPosition({-4, 2, 0});
  auto& low = crate.AddComponent<BoxCollider>();
  auto& high = crate.AddComponent<BoxCollider>();
  high.SetCenter({0, 1.5f, 0});
  Rigidbody& rb = crate.AddComponent<Rigidbody>();
  rb.SetKinematic(true);
  RaycastHit hit;
  ASSERT_TRUE(physics->Raycast({-8, 3.5f, 0}, {1, 0, 0}, hit, 10));
  EXPECT_EQ(hit.collider, &high);
  EXPECT_EQ(hit.rigidbody(), &rb);
  ASSERT_TRUE(physics->Raycast({-8, 2, 0}, {1, 0, 0}, hit, 10));
  EXPECT_EQ(hit.collider, &low);
}

TEST_F(Queries, CapsuleOverlapFillsTheBufferOncePerCollider) {
  Collider* buffer[4] = {};
  struct Case {
    const char* what;
    vec3 p0, p1;
    float radius;
    LayerMask mask;
    int capacity;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"standing on the floor by the wall", {2.5f, 0.2f, 0}, {2.5f, 1.5f, 0}, 0.3f, LayerMask(), 4, {"Floor", "NearWall"}},
      {"the same, ground only", {2.5f, 0.2f, 0}, {2.5f, 1.5f, 0}, 0.3f, LayerMask::Layer(kGround), 4, {"Floor"}},
      {"room for one", {2.5f, 0.2f, 0}, {2.5f, 1.5f, 0}, 0.3f, LayerMask(), 1, {"?"}},
      {"inside the goal only: triggers are not seen", {0, 1, 0}, {0.5f, 1, 0}, 0.1f, LayerMask(), 4, {}},
      {"lying just above the floor", {-1, 0.11f, 0}, {1, 0.11f, 0}, 0.1f, LayerMask(), 4, {}},
      {"lying on the floor", {-1, 0.09f, 0}, {1, 0.09f, 0}, 0.1f, LayerMask(), 4, {"Floor"}},
      {"between the walls", {4.5f, 2, 0}, {4.5f, 3, 0}, 0.5f, LayerMask(), 4, {}},
      {"a line into the wall (radius 0, an x capsule)", {2.5f, 2, 0}, {2.8f, 2, 0}, 0, LayerMask(), 4, {"NearWall"}},
      {"a line short of it", {2.4f, 2, 0}, {2.7f, 2, 0}, 0, LayerMask(), 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(std::begin(buffer), std::end(buffer), nullptr);
    const int n = physics->OverlapCapsule(c.p0, c.p1, c.radius, buffer, c.capacity, c.mask);
    ASSERT_EQ(n, static_cast<int>(c.expected.size()));
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(buffer[i]->name());
    std::sort(names.begin(), names.end());
    if (c.expected != std::vector<std::string>{"?"}) {
      EXPECT_EQ(names, c.expected);
    }
    for (int i = n; i < 4; ++i) EXPECT_EQ(buffer[i], nullptr) << "wrote past the count";
  }
  EXPECT_EQ(physics->OverlapCapsule({0, 0, 0}, {0, 1, 0}, 1, buffer, 0), 0);
}

}  // namespace
}  // namespace physics_test
