// The autoplayer's throws, judged by ThrowSolver, flown by the real
// physics on every court of the game: each lands through the hoop without
// touching anything on the way.
#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/Bootstrap.h"
#include "game/character/ThrowSolver.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using namespace Zandrel;

namespace {

class ContactCounter : public Component {
 public:
  int contacts = 0;
  void OnCollisionEnter(const Collision&) override { ++contacts; }
};

struct Flight {
  bool crossed = false;
  float x = 0;       // where it came down through the goal's height
  int contacts = 0;  // before then
};

Flight Fly(int levelNumber, const vec3& from, const vec3& velocity, std::vector<CourtBox>* boxes, vec3* goal) {
  testing_support::TestWorld tw;
  Bootstrap(tw.world());
  const Template level = SceneLoader::LoadTemplate(Paths::ContentDir() / "Levels" /
                                                   ("Level" + std::to_string(levelNumber) + ".json"));
  SceneObject& court = tw->Instantiate(level, vec3(0.f), quat(1, 0, 0, 0));
  *goal = court.FindInHierarchy("GoalChecker")->transform().position();
  for (BoxCollider* b : court.GetComponentsInChildren<BoxCollider>()) {
    if (b->isTrigger()) continue;
    const vec3 c = b->transform().TransformPoint(b->center());
    const vec3 half = glm::abs(b->transform().lossyScale() * b->size()) * 0.5f;
    boxes->push_back({vec2(c.x, c.y), vec2(half.x, half.y)});
  }
  auto& ball = tw->CreateObject("Ball");
  ball.SetLayer(11);
  ball.transform().SetPosition(from);
  ball.AddComponent<SphereCollider>().SetRadius(0.35f);
  auto& rb = ball.AddComponent<Rigidbody>();
  rb.SetMass(3);
  rb.SetDrag(0.05f);
  rb.SetConstraints(kFreezePositionZ);
  auto& counter = ball.AddComponent<ContactCounter>();
  tw.Step();
  rb.AddImpulse(velocity * rb.mass());
  Flight f;
  vec3 last = ball.transform().position();
  for (int i = 0; i < 400 && !f.crossed; ++i) {
    tw.Step();
    const vec3 p = ball.transform().position();
    if (p.y < goal->y && last.y >= goal->y && rb.velocity().y < 0) {
      f.crossed = true;
      f.x = last.x + (p.x - last.x) * (last.y - goal->y) / (last.y - p.y);
    }
    if (!f.crossed) f.contacts = counter.contacts;
    last = p;
  }
  return f;
}

TEST(ThrowSolver, ArcsItFindsComeDownThroughTheHoopOnEveryCourt) {
  ThrowModel model;
  model.drag = 0.05f;
  // The hands where the sides stand at their start spots (feet on the floor,
  // the hold point 1.45 up and 0.8 toward the middle): the player's, then the
  // opponent's.
  const vec3 hands[] = {{-2.7f, 1.45f, 0}, {2.7f, 1.45f, 0}};
  for (int level = 1; level <= 10; ++level)
    for (const vec3& from : hands) {
      std::vector<CourtBox> boxes;
      vec3 goal;
      Fly(level, from, vec3(0, 1, 0), &boxes, &goal);  // reads the court
      const ThrowSolver solver(model, boxes);
      const auto arcs = solver.GoalThrows(from, goal);
      ASSERT_FALSE(arcs.empty()) << "level " << level << " from x " << from.x;
      for (const vec3& v : {arcs.front(), arcs.back()}) {
        EXPECT_LE(glm::length(solver.DragFor(v)), model.maxDrag + 1e-4f);
        const Flight f = Fly(level, from, v, &boxes, &goal);
        ASSERT_TRUE(f.crossed) << "level " << level << " from x " << from.x;
        EXPECT_NEAR(f.x, goal.x, 0.1f) << "level " << level << " from x " << from.x;
        EXPECT_EQ(f.contacts, 0) << "level " << level << " from x " << from.x;
      }
    }
}

TEST(ThrowSolver, DirectThrowPassesThroughItsTarget) {
  ThrowModel model;
  model.drag = 0.05f;
  const ThrowSolver solver(model);
  const vec3 from(-3, 1.8f, 0);
  for (const vec3& target : {vec3(4, 1, 0), vec3(1, 3, 0), vec3(-8, 0.5f, 0)}) {
    vec3 v;
    ASSERT_TRUE(solver.DirectThrow(from, target, v));
    EXPECT_NEAR(glm::length(v), model.maxSpeed() * 0.98f, 1e-3f);
    // Stepping the same flight passes within a few centimetres of the target.
    vec3 p = from, u = v;
    float nearest = 1e9f;
    for (int i = 0; i < 300; ++i) {
      u = (u + model.gravity * 0.02f) * std::exp(-model.drag * 0.02f);
      p += u * 0.02f;
      nearest = std::min(nearest, glm::distance(p, target));
    }
    EXPECT_LT(nearest, 0.15f) << target.x;
  }
}

}  // namespace
