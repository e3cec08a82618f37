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
struct Court {
  explicit Court(uint64_t seed) : tw(1.0 / 60.0) {
    tw->AddService(std::make_unique<PhysicsWorld>());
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
  std::vector<Rigidbody*> balls, links;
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

}  // namespace
}  // namespace physics_test
