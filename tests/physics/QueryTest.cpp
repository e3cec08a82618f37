// Ray casts and capsule overlaps: closest hit, layer masks, no triggers,
// a caller's fixed buffer.
#include <functional>
#include <random>
#include <glm/gtx/string_cast.hpp>
#include <string>

#include "tests/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

constexpr int kGround = 8, kWall = 9;

class Queries : public PhysicsScene {
 protected:
  // The base constructor has already made the world. The floor's top is at y 0, and the walls'
  // near faces are at x 2.75 and 5.75. The goal shares the floor's layer and lies above it, so a
  // mask cannot hide it: a ray or capsule must pass it because it is a trigger.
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
  // The second row's direction has length 2 but the distance is still 2, so distances are in world
  // units and not in multiples of the direction. LayerMask() lets every layer used here through,
  // LayerMask(0) none. A zero direction is a miss, not an error.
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
    // The form without a hit result has to agree with the full one.
    EXPECT_EQ(physics->Raycast(c.origin, c.direction, c.maxDistance, c.mask), found);
    // Leaving here on a miss also keeps the zero direction away from the normalize below, which
    // would divide by zero.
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
    // Takes the world and the objects as arguments, because the table is built before the loop
    // makes each case's floor and ball.
    std::function<void(PhysicsWorld&, Bits&)> change;
    const char* after;  // null: no hit
  };
  // Steps is a member of the fixture, so the table's lambdas reach it through this one.
  auto step = [this](int n) { Steps(n); };
  const Case cases[] = {
      {"nothing", [](PhysicsWorld&, Bits&) {}, "CaseFloor"},
      {"a step, the ball still above", [&](PhysicsWorld&, Bits&) { step(1); }, "CaseFloor"},
      {"floor moved, not yet handed over",
       [](PhysicsWorld&, Bits& b) { b.floor->transform().Translate({0, -5, 0}); }, "CaseFloor"},
      {"floor moved and handed over",
       [](PhysicsWorld& p, Bits& b) {
         // Moves the floor's top to y -5. The ray starts at y 2 and is 2.5 long, so it ends at y
         // -0.5 and no longer reaches it. Until the sync, the physics world still has the floor in
         // its old place, as the case before shows.
         b.floor->transform().Translate({0, -5, 0});
         p.SyncTransforms();
       },
       nullptr},
      {"floor moved, then a step",
       [&](PhysicsWorld&, Bits& b) {
         // No sync here: the step itself hands the moved transform over.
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
    // Objects of earlier cases stay in the world. The floors are 4 deep and 10 apart, the first at
    // z 20, so a ray meets nothing but its own case's pair.
    z += 10;
    // The ball's underside is at 2.6 - 0.25 = 2.35, above the ray's start at y 2, so the first ask
    // cannot meet it. After 30 steps, 0.6 s, it has dropped into the ray.
    Bits b{&Box("CaseFloor", {0, -0.5f, z}, {4, 1, 4}, kGround), &Ball("CaseBall", {0, 2.6f, z})};
    // On the ray's layer, or the mask would hide the ball when it falls into the way.
    b.ball->SetLayer(kGround);
    const vec3 from(0, 2, z);
    RaycastHit hit;
    // This ask gives the world an answer to remember; without it the second would test nothing
    // about repeats.
    ASSERT_TRUE(physics->Raycast(from, {0, -1, 0}, hit, 2.5f, LayerMask::Layer(kGround)));
    ASSERT_EQ(hit.collider->name(), "CaseFloor");
    c.change(*physics, b);
    // Cleared so that a collider left from the first ask cannot pass for the second answer.
    hit = RaycastHit{};
    const bool found = physics->Raycast(from, {0, -1, 0}, hit, 2.5f, LayerMask::Layer(kGround));
    EXPECT_EQ(physics->Raycast(from, {0, -1, 0}, 2.5f, LayerMask::Layer(kGround)), found);
    ASSERT_EQ(found, c.after != nullptr);
    if (found) EXPECT_EQ(hit.collider->name(), c.after);
  }
}

// Queries look through the bodies on their mask's layers, a list kept
// while nothing there changes: each answer must be the world's as it is
// now, whatever was asked before. The two posts are built alike, so their
// layers count alike changes.
TEST_F(Queries, EachAskSeesTheBodiesOnItsLayersAsTheyAreNow) {
  constexpr int kLeft = 10, kRight = 11, kSlider = 12;
  // Left spans x -2.25 to -1.75 and Right x -1.25 to -0.75, both across y 2, where the ray and the
  // capsule run.
  SceneObject& left = Box("Left", {-2, 2, 0}, {0.5f, 1, 1}, kLeft);
  SceneObject& right = Box("Right", {-1, 2, 0}, {0.5f, 1, 1}, kRight);
  SceneObject& slider = Box("Slider", {-1.5f, 5, 0}, {0.2f, 1, 1}, kSlider);
  // Waits at y 5, out of the way of both queries until the last case.
  slider.AddComponent<Rigidbody>().SetKinematic(true);
  // The cases share one world and build on each other: a change stays in force for the rows after
  // it, so their order matters.
  struct Case {
    const char* what;
    std::function<void()> change;
    LayerMask mask;
    const char* ray;      // first hit along the posts, null: none
    const char* overlap;  // what a capsule across both posts overlaps, null: none
  };
  const LayerMask onLeft = LayerMask::Layer(kLeft), onRight = LayerMask::Layer(kRight);
  // Right moved to x -3 spans -3.25 to -2.75. The ray from x -4 still finds it, now ahead of Left,
  // but the capsule starts at x -2.3 and misses it. That is why the two expected names part from
  // the sync on. Before the sync the capsule still finds Right in its old place.
  const Case cases[] = {
      {"left's layer", [] {}, onLeft, "Left", "Left"},
      {"right's layer, nothing changed", [] {}, onRight, "Right", "Right"},
      {"left's again", [] {}, onLeft, "Left", "Left"},
      {"right put before left by hand, not yet handed over", [&] { right.transform().SetPosition({-3, 2, 0}); },
       onRight, "Right", "Right"},
      {"and handed over", [&] { physics->SyncTransforms(); }, onRight, "Right", nullptr},
      {"and stepped", [&] { Steps(1); }, onRight, "Right", nullptr},
      {"left's layer after the step", [] {}, onLeft, "Left", "Left"},
      {"right to left's layer", [&] { right.SetLayer(kLeft); }, onLeft, "Right", "Left"},
      {"nothing left on right's layer", [] {}, onRight, nullptr, nullptr},
      {"left's collider off", [&] { left.GetComponent<BoxCollider>()->SetEnabled(false); }, onLeft, "Right", nullptr},
      {"a new post on right's layer", [&] { Box("Late", {-1.5f, 2, 0}, {0.5f, 1, 1}, kRight); }, onRight, "Late",
       "Late"},
      {"the slider moved down between the posts",
       [&] {
         // The move is carried out by the step. It leaves the slider at x -0.6 to -0.4, within the
         // capsule but behind Right for the ray.
         slider.GetComponent<Rigidbody>()->MovePosition({-0.5f, 2, 0});
         Steps(1);
       },
       onLeft | LayerMask::Layer(kSlider), "Right", "Slider"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    RaycastHit hit;
    const bool found = physics->Raycast({-4, 2, 0}, {1, 0, 0}, hit, 10, c.mask);
    EXPECT_EQ(physics->Raycast({-4, 2, 0}, {1, 0, 0}, 10, c.mask), found);
    ASSERT_EQ(found, c.ray != nullptr);
    if (found) {
      EXPECT_EQ(hit.collider->name(), c.ray);
    }
    Collider* buffer[4] = {};
    // With its round ends the capsule covers x -2.3 to -0.2.
    const int n = physics->OverlapCapsule({-2.2f, 2, 0}, {-0.3f, 2, 0}, 0.1f, buffer, 4, c.mask);
    // No case has more than one collider on its mask within reach, so the count is 0 or 1.
    ASSERT_EQ(n, c.overlap ? 1 : 0);
    if (n) {
      EXPECT_EQ(buffer[0]->name(), c.overlap);
    }
  }
}

// Rays that skip Bullet's broadphase walk answer what the walk answers,
// bit for bit: two identical courts, one casting every ray the long way,
// through falling, bouncing and resting balls, a pushed kinematic box and
// bodies put down by hand (whose broadphase boxes lag until the next step).
TEST(DirectRays, AnswerWhatBulletsWalkAnswers) {
  // Built the same way twice, with the query mode as the one difference, so a differing answer can
  // be put down to that mode.
  struct Court {
    explicit Court(bool direct) : tw(1.0 / 60.0) {
      physics = &tw->AddService(std::make_unique<PhysicsWorld>());
      physics->SetDirectQueries(direct);
      Box("Floor", {0, -0.5f, 0}, {20, 1, 4});
      Box("Left", {-6, 2, 0}, {0.5f, 4, 4});
      Box("Right", {6, 2, 0}, {0.5f, 4, 4});
      Box("Shelf", {2, 2, 0}, {2, 0.2f, 4});
      SceneObject& crate = tw->CreateObject("Crate");
      crate.transform().SetPosition({-3, 3, 0});
      // Two boxes on one body: a hit has to name the right one of them, not just the object.
      crate.AddComponent<BoxCollider>();
      crate.AddComponent<BoxCollider>().SetCenter({0, 1.2f, 0});
      crate.AddComponent<Rigidbody>();
      pusher = &Box("Pusher", {-4, 0.5f, 0}, {1, 1, 1});
      pusher->AddComponent<Rigidbody>().SetKinematic(true);
      for (int i = 0; i < 4; ++i) {
        SceneObject& b = tw->CreateObject("Ball" + std::to_string(i));
        // The speeds run from -1.05 to 1.05, so the balls drift apart and come under different
        // probes as the frames go by.
        b.transform().SetPosition({-1.5f + i, 2.f + 1.5f * i, 0});
        auto& c = b.AddComponent<SphereCollider>();
        c.SetRadius(0.25f);
        c.SetMaterial({0.7f, 0.5f, PhysicsCombine::Maximum, PhysicsCombine::Average});
        b.AddComponent<Rigidbody>().SetVelocity({0.7f * (i - 1.5f), 0, 0});
        balls.push_back(&b);
      }
    }
    SceneObject& Box(const std::string& name, vec3 at, vec3 size) {
      SceneObject& o = tw->CreateObject(name);
      o.transform().SetPosition(at);
      o.AddComponent<BoxCollider>().SetSize(size);
      return o;
    }
    testing_support::TestWorld tw;
    PhysicsWorld* physics;
    SceneObject* pusher;
    std::vector<SceneObject*> balls;
  };
  Court direct(true), walked(false);
  struct Ray {
    vec3 origin, direction;
    float length;
  };
  std::vector<Ray> rays;
  // Steps of 0.5 are exact in a float, so x 5.5 is included, 23 rays in all. They reach down to y
  // -1, past the floor's top at 0.
  for (float x = -5.5f; x <= 5.5f; x += 0.5f) rays.push_back({{x, 4, 0}, {0, -1, 0}, 5});  // probes
  // These start just inside the left wall's inner face at x -5.75 and end at x 5.4, short of the
  // right wall's at 5.75, so a hit is on something between the walls.
  for (float y : {0.1f, 0.6f, 2.1f, 3.5f}) rays.push_back({{-5.6f, y, 0}, {1, 0, 0}, 11});  // across
  rays.push_back({{0, 5, 0}, {0, 1, 0}, 3});                                              // into nothing
  rays.push_back({{-5, 5, 0.3f}, {1, -1, 0.1f}, 9});                                      // slanting
  // Ends at y 2.15, and the shelf's top is at 2.1.
  rays.push_back({{2, 2.3f, 0}, {0, -1, 0}, 0.15f});                                      // short of the shelf
  int hits = 0;
  // The order within a frame matters: place by hand, cast, then step both courts. Casting after
  // the step would no longer meet the bodies whose broadphase boxes lag.
  for (int frame = 0; frame < 240; ++frame) {
    for (Court* c : {&direct, &walked}) {
      // True at frames 20, 60, 100 and so on to 220. The integer division gives 0 to 5 there, so
      // the balls take turns 0, 1, 2, 3, 0, 1 and land at x -2, -1 and so on to 3.
      if (frame % 40 == 20) {
        // Put down by hand, not yet stepped.
        c->balls[frame / 40 % 4]->transform().SetPosition({-2.f + frame / 40, 1.f, 0});
        c->physics->SyncTransforms();
      }
      // The target moves 0.02 a frame, from x -4 to about 0.78 in the last frame.
      c->pusher->GetComponent<Rigidbody>()->MovePosition({-4 + 0.02f * frame, 0.5f, 0});
    }
    for (size_t i = 0; i < rays.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(frame) + ", ray " + std::to_string(i));
      RaycastHit a, b;
      const Ray& r = rays[i];
      const bool hitA = direct.physics->Raycast(r.origin, r.direction, a, r.length);
      const bool hitB = walked.physics->Raycast(r.origin, r.direction, b, r.length);
      // Fatal, since the fields compared below mean nothing if just one court has a hit.
      ASSERT_EQ(hitA, hitB);
      if (!hitA) continue;
      ++hits;
      // Compared by name, as the two courts have different collider objects.
      EXPECT_EQ(a.collider->name(), b.collider->name());
      // Exact equality on purpose: a tolerance would hide a different way of computing the hit.
      EXPECT_EQ(a.distance, b.distance);
      EXPECT_EQ(a.point, b.point);
      EXPECT_EQ(a.normal, b.normal);
    }
    direct.tw.Step(1);
    walked.tw.Step(1);
  }
  // Without this the test could pass on misses alone. The 23 downward rays give about that many
  // hits a frame, so 20 a frame leaves some room.
  EXPECT_GT(hits, 240 * 20);
  // The courts themselves stayed alike.
  for (size_t i = 0; i < direct.balls.size(); ++i)
    EXPECT_EQ(direct.balls[i]->transform().position(), walked.balls[i]->transform().position());
}

// Queries told from the shapes against Bullet's own answers: two identical
// courts, one asking Bullet every time, with turned and thin boxes,
// spheres, capsules along each axis (one turned, one scaled), a compound
// moved by hand and a falling ball.
struct ShapeCourt {
  explicit ShapeCourt(bool direct) : tw(0.02) {
    physics = &tw->AddService(std::make_unique<PhysicsWorld>());
    physics->SetDirectQueries(direct);
    Box("Floor", {0, -0.5f, 0}, {14, 1, 6}, {});
    Box("Turned", {-3, 1.5f, 0}, {1.2f, 0.6f, 0.9f}, {0.3f, 0.5f, 0.2f});
    Box("Thin", {3, 1, 0}, {2, 0.02f, 1.5f}, {});
    Box("Small", {1, 0.5f, -1}, {0.03f, 0.5f, 0.5f}, {0, 0.7f, 0});
    SceneObject& sphere = tw->CreateObject("Sphere");
    sphere.transform().SetPosition({0, 1.2f, 0});
    sphere.AddComponent<SphereCollider>().SetRadius(0.4f);
    const ColliderAxis axes[] = {ColliderAxis::X, ColliderAxis::Y, ColliderAxis::Z, ColliderAxis::Y};
    for (int i = 0; i < 4; ++i) {
      SceneObject& o = tw->CreateObject("Capsule" + std::to_string(i));
      o.transform().SetPosition({-5 + 1.5f * i, 2.5f, 1});
      // The last capsule is turned and scaled unevenly, 1.5 across and 0.8 along its own axis, so
      // radius and height do not scale alike.
      if (i == 3) {
        o.transform().SetEulerAngles({40, 0, 25});
        o.transform().SetLocalScale({1.5f, 0.8f, 1.5f});
      }
      auto& c = o.AddComponent<CapsuleCollider>();
      c.SetRadius(0.2f + 0.05f * i);
      c.SetHeight(1.2f);
      c.SetDirection(axes[i]);
    }
    // One body made of a box, a sphere and a capsule, each off the centre, so queries must place
    // every child by its own offset.
    crate = &tw->CreateObject("Crate");
    crate->transform().SetPosition({1.5f, 3, -1});
    crate->AddComponent<BoxCollider>().SetCenter({0, 0.5f, 0});
    auto& side = crate->AddComponent<SphereCollider>();
    side.SetCenter({0.6f, 0, 0});
    side.SetRadius(0.3f);
    auto& arm = crate->AddComponent<CapsuleCollider>();
    arm.SetCenter({-0.5f, 0, 0.2f});
    arm.SetDirection(ColliderAxis::Z);
    arm.SetRadius(0.15f);
    crate->AddComponent<Rigidbody>().SetKinematic(true);
    ball = &tw->CreateObject("Ball");
    ball->transform().SetPosition({-1, 4, -0.5f});
    ball->AddComponent<SphereCollider>().SetRadius(0.25f);
    ball->AddComponent<Rigidbody>();
  }
  // Between rounds of queries: the crate put down by hand (its broadphase
  // box lags until the next step) in even rounds, pushed in odd ones.
  void Move(int round) {
    // Round 2, for example, puts the crate at x 0.1, y 2.4 and syncs without a step. Round 3 then
    // pushes it to x -0.6, y 2.5 and steps five frames, which also lets the ball fall on.
    if (round % 2 == 0) {
      crate->transform().SetPosition({1.5f - 0.7f * round, 3 - 0.3f * round, -1});
      physics->SyncTransforms();
    } else {
      crate->GetComponent<Rigidbody>()->MovePosition({1.5f - 0.7f * round, 2.5f, -0.5f});
      tw.Step(5);
    }
  }
  void Box(const std::string& name, vec3 at, vec3 size, vec3 euler) {
    SceneObject& o = tw->CreateObject(name);
    o.transform().SetPosition(at);
    o.transform().SetEulerAngles(euler);
    o.AddComponent<BoxCollider>().SetSize(size);
  }
  testing_support::TestWorld tw;
  PhysicsWorld* physics;
  SceneObject* crate;
  SceneObject* ball;
};

// Whether a ray hits, told from the shapes for rays clear of their
// surfaces: thousands of rays, most short and many starting near or inside
// a shape, each asked first only whether it hits, then in full.
TEST(DirectQueries, WhetherARayHitsIsWhatBulletsCastAnswers) {
  ShapeCourt direct(true), walked(false);
  // A fixed seed repeats the same run with a given standard library. Another library may draw
  // other numbers, which does no harm: a ray is drawn once and asked of both courts.
  std::mt19937 random(11);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  auto anywhere = [&] { return vec3(uniform(-6, 6), uniform(-1.2f, 4.5f), uniform(-3, 3)); };
  auto heading = [&] {
    const vec3 axes[] = {{0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}};
    // k runs from 0 to 7. Below 5 it picks an axis, so about five rays in eight run straight along
    // one; the rest get a random direction that is not of unit length.
    const int k = static_cast<int>(uniform(0, 8));
    return k < 5 ? axes[k] : vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
  };
  int hits = 0, misses = 0;
  for (int round = 0; round < 12; ++round) {
    for (int i = 0; i < 5000; ++i) {
      // Short probes from points on a coarse grid (as a character's feet
      // stand), and rays of any length from anywhere.
      vec3 from = anywhere();
      // Rounds to multiples of 0.05, which puts some starts exactly in the plane of a face, such
      // as the floor's top at y 0.
      if (i % 3 == 0) from = glm::round(from * 20.f) / 20.f;
      const vec3 dir = heading();
      // Odd rays are short, even ones up to 12 long.
      const float length = i % 2 ? uniform(0.01f, 1.5f) : uniform(0.5f, 12);
      SCOPED_TRACE("round " + std::to_string(round) + ", ray from " + glm::to_string(from) + " along " +
                   glm::to_string(dir) + ", length " + std::to_string(length));
      // Asked before the full form, so that this answer cannot lean on a full answer to the same
      // ray.
      const bool a = direct.physics->Raycast(from, dir, length);
      ASSERT_EQ(a, walked.physics->Raycast(from, dir, length));
      (a ? hits : misses)++;
      RaycastHit x, y;
      ASSERT_EQ(direct.physics->Raycast(from, dir, x, length), a);
      ASSERT_EQ(walked.physics->Raycast(from, dir, y, length), a);
      if (!a) continue;
      ASSERT_TRUE(x.collider && y.collider);
      EXPECT_EQ(x.collider->name(), y.collider->name());
      EXPECT_EQ(x.distance, y.distance);
      EXPECT_EQ(x.point, y.point);
      EXPECT_EQ(x.normal, y.normal);
    }
    // Both courts get the same move, or the next round would compare different scenes.
    direct.Move(round);
    walked.Move(round);
  }
  // Of 60000 rays, enough must fall on either side for the agreement to mean something.
  EXPECT_GT(hits, 5000);
  EXPECT_GT(misses, 5000);
  // The queries must not have disturbed the simulation in either mode.
  EXPECT_EQ(direct.ball->transform().position(), walked.ball->transform().position());
}

// Capsules well apart from or well into the shapes near them, told from
// the shapes: thousands of capsules and balls (capsules of no length) of
// all sizes, many just touching a shape, some lines (radius 0).
TEST(DirectQueries, WhatACapsuleOverlapsIsWhatBulletsTestAnswers) {
  ShapeCourt direct(true), walked(false);
  std::mt19937 random(5);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  int none = 0, one = 0, more = 0;
  for (int round = 0; round < 12; ++round) {
    for (int i = 0; i < 3000; ++i) {
      const vec3 p0(uniform(-6, 6), uniform(-1.2f, 4.5f), uniform(-3, 3));
      vec3 along(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
      if (i % 4 == 0) along = vec3(0, 1, 0);  // a body standing up
      // Every third capsule has both ends in one point and is a ball, whatever direction was
      // drawn.
      const vec3 p1 = i % 3 == 0 ? p0 : p0 + along * uniform(0, 1.5f);
      // Every tenth has radius 0; together with the line above, every thirtieth is a single point.
      const float radius = i % 10 == 0 ? 0.f : uniform(0.02f, 0.6f);
      // Runs through 1 to 4, so the buffer is sometimes too small and both modes must then stop at
      // the same colliders.
      const int capacity = 1 + i % 4;
      SCOPED_TRACE("round " + std::to_string(round) + ", capsule " + glm::to_string(p0) + " to " +
                   glm::to_string(p1) + ", radius " + std::to_string(radius));
      Collider* a[4] = {};
      Collider* b[4] = {};
      const int n = direct.physics->OverlapCapsule(p0, p1, radius, a, capacity);
      ASSERT_EQ(n, walked.physics->OverlapCapsule(p0, p1, radius, b, capacity));
      // Compared place by place, so the order in the buffer has to agree as well as the set.
      for (int k = 0; k < n; ++k) EXPECT_EQ(a[k]->name(), b[k]->name());
      (n == 0 ? none : n == 1 ? one : more)++;
    }
    direct.Move(round);
    walked.Move(round);
  }
  EXPECT_GT(none, 3000);
  EXPECT_GT(one, 3000);
  EXPECT_GT(more, 300);
}

TEST_F(Queries, RayNamesTheCompoundChildAndItsBody) {
  SceneObject& crate = tw->CreateObject("Crate");
  crate.transform().SetPosition({-4, 2, 0});
  auto& low = crate.AddComponent<BoxCollider>();
  auto& high = crate.AddComponent<BoxCollider>();
  // Puts this box's centre at y 3.5, the height of the first ray. The other stays at y 2, the
  // height of the second, so the two rays tell the children of one body apart.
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
    // Names in sorted order. A single "?" stands for any one collider, for the row where the
    // buffer cannot hold both and the choice is left open.
    std::vector<std::string> expected;
  };
  // The numbers sit close to the surfaces. Standing at x 2.5 with radius 0.3 reaches 2.8, past the
  // wall's face at 2.75, and the low end at 0.2 - 0.3 = -0.1 is in the floor. Lying at y 0.11 with
  // radius 0.1 clears the floor by 0.01, and at 0.09 sinks in by as much. The two lines end at x
  // 2.8 and 2.7, either side of that wall face.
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
    // Needed for the check after the count: a pointer left from the case before would look like a
    // write past the end.
    std::fill(std::begin(buffer), std::end(buffer), nullptr);
    const int n = physics->OverlapCapsule(c.p0, c.p1, c.radius, buffer, c.capacity, c.mask);
    ASSERT_EQ(n, static_cast<int>(c.expected.size()));
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(buffer[i]->name());
    // The order in the buffer is not part of what is tested here.
    std::sort(names.begin(), names.end());
    if (c.expected != std::vector<std::string>{"?"}) {
      EXPECT_EQ(names, c.expected);
    }
    for (int i = n; i < 4; ++i) EXPECT_EQ(buffer[i], nullptr) << "wrote past the count";
  }
  // This capsule does reach into the floor, so the 0 comes from the capacity and not from a lack
  // of overlaps.
  EXPECT_EQ(physics->OverlapCapsule({0, 0, 0}, {0, 1, 0}, 1, buffer, 0), 0);
}

}  // namespace
}  // namespace physics_test
