// The same scene, seed and inputs give bit-identical poses in two worlds
// stepped side by side.
#include <cstring>

#include "engine/core/World.h"
#include "engine/physics/ConfigurableJoint.h"
#include "tests/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

// A court with balls thrown at random, a knocked-about chain and a body
// switched kinematic and back: everything that decides an order.
// How a jointed body that only shows the match shares the world with it.
enum class Extra { None, ApartLayer, ApartLayerStill, LayerWithoutCollisions };
constexpr int kShowLayer = 12;

struct Court {
  explicit Court(uint64_t seed, Extra extra = Extra::None) : tw(1.0 / 60.0) {
    physics = &tw->AddService(std::make_unique<PhysicsWorld>());
    if (extra == Extra::ApartLayer) physics->SetLayerApart(kShowLayer);
    if (extra == Extra::ApartLayerStill) {
      physics->SetLayerApart(kShowLayer);
      tw->SetDrawn(false);
    }
    if (extra == Extra::LayerWithoutCollisions)
      for (int layer = 0; layer < 32; ++layer)
        if (layer != kShowLayer) physics->SetLayerCollision(kShowLayer, layer, false);
    tw->random().Seed(seed);
    Static("Floor", {0, -0.5f, 0}, {20, 1, 4});
    Static("Left", {-8, 3, 0}, {0.5f, 7, 4});
    Static("Right", {8, 3, 0}, {0.5f, 7, 4});
    Static("Shelf", {2, 3, 0}, {3, 0.3f, 4});
    for (int i = 0; i < 6; ++i) {
      SceneObject& b = tw->CreateObject("Ball" + std::to_string(i));
      b.transform().SetPosition({tw->random().Range(-6.f, 6.f), tw->random().Range(1.f, 6.f), 0});
      auto& s = b.AddComponent<SphereCollider>();
      s.SetRadius(0.25f);
      s.SetMaterial({0.7f, 0.5f, PhysicsCombine::Maximum, PhysicsCombine::Average});
      balls.push_back(&b.AddComponent<Rigidbody>());
    }
    Rigidbody* previous = nullptr;
    for (int i = 0; i < 4; ++i) {
      SceneObject& link = tw->CreateObject("Link" + std::to_string(i));
      link.transform().SetPosition({-3 + 0.6f * i, 5, 0});
      link.AddComponent<CapsuleCollider>().SetDirection(ColliderAxis::X);
      link.GetComponent<CapsuleCollider>()->SetRadius(0.1f);
      link.GetComponent<CapsuleCollider>()->SetHeight(0.5f);
      Rigidbody& rb = link.AddComponent<Rigidbody>();
      auto& j = link.AddComponent<ConfigurableJoint>();
      j.SetConnectedBody(previous);
      j.SetAngularXDrive({2, 0.1f});
      j.SetAngularYZDrive({2, 0.1f});
      previous = &rb;
      links.push_back(&rb);
    }
    if (extra != Extra::None) AddShowBody();
  }
  // A limp figure across the middle of the court, with a floor of its own,
  // tumbling where the balls fly.
  void AddShowBody() {
    SceneObject& floor = tw->CreateObject("ShowFloor");
    floor.SetLayer(kShowLayer);
    floor.transform().SetPosition({0, 1, 0});
    floor.AddComponent<BoxCollider>().SetSize({20, 0.2f, 4});
    Rigidbody* previous = nullptr;
    for (int i = 0; i < 8; ++i) {
      SceneObject& part = tw->CreateObject("Show" + std::to_string(i));
      part.SetLayer(kShowLayer);
      part.transform().SetPosition({-2 + 0.5f * i, 4 + 0.3f * (i % 3), 0});
      part.AddComponent<BoxCollider>().SetSize({0.4f, 0.3f, 0.3f});
      Rigidbody& rb = part.AddComponent<Rigidbody>();
      auto& j = part.AddComponent<ConfigurableJoint>();
      j.SetConnectedBody(previous);
      j.SetAnchor({-0.25f, 0, 0});
      j.SetAngularXDrive({1, 0.2f});
      j.SetAngularYZDrive({1, 0.2f});
      previous = &rb;
      show.push_back(&rb);
    }
  }
  void Static(const std::string& name, vec3 p, vec3 size) {
    SceneObject& o = tw->CreateObject(name);
    o.transform().SetPosition(p);
    o.AddComponent<BoxCollider>().SetSize(size);
  }
  void Frame(int i) {
    if (i % 40 == 0) {
      Rigidbody* b = balls[tw->random().Range(0, 6)];
      b->AddImpulse({tw->random().Range(-8.f, 8.f), tw->random().Range(2.f, 9.f), 0});
    }
    if (i == 90) balls[2]->SetKinematic(true);
    if (i == 150) balls[2]->SetKinematic(false);
    if (i == 200) tw->time().SetTimeScale(0.05);
    if (i == 260) tw->time().SetTimeScale(1);
    tw.Step(1);
  }
  std::vector<float> Poses() const {
    std::vector<float> out;
    for (auto* list : {&balls, &links})
      for (Rigidbody* rb : *list) {
        const vec3 p = rb->position();
        const quat q = rb->rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
      }
    return out;
  }
  testing_support::TestWorld tw;
  PhysicsWorld* physics = nullptr;
  std::vector<Rigidbody*> balls, links, show;
};

TEST(Determinism, TwoWorldsSteppedSideBySideStayBitIdentical) {
  Court a(42), b(42);
  const std::vector<float> start = a.Poses();
  for (int i = 0; i < 400; ++i) {
    a.Frame(i);
    b.Frame(i);
    const auto pa = a.Poses(), pb = b.Poses();
    ASSERT_EQ(std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(float)), 0) << "frame " << i;
  }
  // Something actually happened.
  EXPECT_NE(std::memcmp(start.data(), a.Poses().data(), start.size() * sizeof(float)), 0);
  Court c(43);
  for (int i = 0; i < 400; ++i) c.Frame(i);
  EXPECT_NE(c.Poses(), a.Poses()) << "a different seed is a different run";
}

TEST(Determinism, BodiesOnALayerApartChangeNotOneBitOfTheRest) {
  Court plain(42), apart(42, Extra::ApartLayer);
  const vec3 showStart = apart.show[3]->position();
  for (int i = 0; i < 400; ++i) {
    plain.Frame(i);
    apart.Frame(i);
    const auto pa = plain.Poses(), pb = apart.Poses();
    ASSERT_EQ(std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(float)), 0) << "frame " << i;
  }
  // The figure fell and lies on its own floor, jointed, not on the court's.
  const vec3 lying = apart.show[3]->position();
  EXPECT_LT(lying.y, showStart.y - 2);
  EXPECT_GT(lying.y, 1.05f);
  EXPECT_LT(glm::length(apart.show[4]->position() - lying), 0.7f);
  // Queries never see it: a ray straight down through it meets the court's floor.
  RaycastHit hit;
  ASSERT_TRUE(apart.physics->Raycast(lying + vec3(0, 3, 0), {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider->gameObject().name(), "Floor");
  // Nor can a joint reach across: it stays unconnected.
  SceneObject& odd = apart.tw->CreateObject("Odd");
  odd.AddComponent<SphereCollider>();
  odd.AddComponent<Rigidbody>();
  auto& reach = odd.AddComponent<ConfigurableJoint>();
  reach.SetConnectedBody(apart.show[0]);
  apart.tw.Step(1);
  EXPECT_FALSE(reach.IsConnected());

  // Not simulated, it stays where it was put, and the court is the same again.
  Court still(42, Extra::ApartLayerStill);
  for (int i = 0; i < 100; ++i) still.Frame(i);
  EXPECT_EQ(still.show[3]->position(), showStart);
  Court plain100(42);
  for (int i = 0; i < 100; ++i) plain100.Frame(i);
  EXPECT_EQ(still.Poses(), plain100.Poses());

  // Kept apart by the collision flags alone, the figure shares the solver,
  // and that is enough to move the court's bodies.
  Court flags(42, Extra::LayerWithoutCollisions);
  Court again(42);
  bool differed = false;
  for (int i = 0; i < 400 && !differed; ++i) {
    flags.Frame(i);
    again.Frame(i);
    differed = flags.Poses() != again.Poses();
  }
  EXPECT_TRUE(differed);
}

}  // namespace
}  // namespace physics_test
