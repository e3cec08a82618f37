// The characters' jointed bodies in the real game scene: standing on the
// strong springs with the arm poses of their states, falling as rag dolls
// on the weak springs when a ball knocks them down, standing up again, and
// shown where the match's capsule is, which the balls hit.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "game/opponent/EnemyController.h"
#include "game/player/RagdollController.h"
#include "game/player/RagdollDriver.h"
#include "tests/player/GameSceneFixture.h"

using namespace engine;
using namespace Zandrel;
using player_testing::GameScene;
using player_testing::Struck;

namespace {

struct Rig {
  explicit Rig(SceneObject& character)
      : root(character),
        body(*character.FindInHierarchy("Body")),
        driver(*character.GetComponent<RagdollDriver>()),
        ragdoll(*body.GetComponent<RagdollController>()) {}
  Transform& Part(const char* name) const { return body.FindInHierarchy(name)->transform(); }
  float Height(const char* part) const { return Part(part).position().y - root.transform().position().y; }
  // Where an arm points from the shoulder, in the body's own frame (+z ahead).
  vec3 Arm(char side) const {
    const Transform& upper = Part((std::string("UpperArm") + side).c_str());
    const Transform& lower = Part((std::string("LowerArm") + side).c_str());
    return glm::normalize(glm::inverse(body.transform().rotation()) * (lower.position() - upper.position()));
  }
  vec3 Hand(char side) const {
    return Part((std::string("LowerArm") + side).c_str()).gameObject().FindInHierarchy("Hand")->transform().position();
  }
  bool HipsHeld() const { return Part("Hips").gameObject().GetComponent<Rigidbody>()->isKinematic(); }
  // Every joint's springs, both drives, at `spring`.
  bool AllSprings(float upper, float lower) const {
    auto on = [](const std::vector<Ref<ConfigurableJoint>>& list, float s) {
      for (const auto& j : list)
        if (j->angularXDrive().positionSpring != s || j->angularYZDrive().positionSpring != s) return false;
      return !list.empty();
    };
    return on(ragdoll.upperBody, upper) && on(ragdoll.lowerBody, lower);
  }
  SceneObject& root;
  SceneObject& body;
  RagdollDriver& driver;
  RagdollController& ragdoll;
};

std::vector<Transform*> Named(Transform& root, const std::string& name) {
  std::vector<Transform*> out;
  if (root.gameObject().name() == name) out.push_back(&root);
  for (Transform* c : root.children())
    for (Transform* t : Named(*c, name)) out.push_back(t);
  return out;
}

TEST(CharacterRig, StandsOnTheStrongSpringsWithTheArmsOfItsState) {
  GameScene g(/*drawn=*/true);
  // The opponent back in the scene, but not playing: only the animator's states move the arms.
  SceneObject* enemy = g.world().FindByName("Enemy");
  enemy->SetActive(true);
  enemy->GetComponent<EnemyController>()->SetEnabled(false);
  for (const char* who : {"Player", "Enemy"}) {
    SCOPED_TRACE(who);
    Rig rig(*g.world().FindByName(who));
    auto* animator = rig.root.GetComponent<Animator>();
    animator->Play("Idle");
    g.StepRealSeconds(1.5);
    EXPECT_TRUE(rig.ragdoll.isActive);
    EXPECT_TRUE(rig.AllSprings(rig.ragdoll.upperBodyActivePos, rig.ragdoll.lowerBodyActivePos));
    EXPECT_TRUE(rig.HipsHeld());
    // Upright: the head stays where the body was built to carry it.
    EXPECT_GT(rig.Height("Head"), 1.4f);
    EXPECT_LT(rig.Height("Head"), 1.65f);
    // Arms down at the sides: the hands below the waist.
    for (char side : {'L', 'R'}) EXPECT_LT(rig.Hand(side).y - rig.root.transform().position().y, 0.55f) << side;
    // Gripping: both hands on the ball where the match holds it (its radius
    // is 0.35), one on each side.
    animator->Play("Grip");
    animator->SetBool("IsKinematic", true);  // the opponent's hold, so the grip lasts
    g.StepRealSeconds(1);
    ASSERT_EQ(animator->CurrentStateName(), "Grip");
    const vec3 hold = rig.root.FindInHierarchy("BallHoldPos")->transform().position();
    std::vector<vec3> hands;
    for (char side : {'L', 'R'}) {
      hands.push_back(rig.Hand(side));
      EXPECT_LT(glm::length(hands.back() - hold), 0.55f) << side;
    }
    EXPECT_GT(std::abs(hands[0].z - hands[1].z), 0.5f);
    EXPECT_GT(rig.Height("Head"), 1.4f);
    // The throw flicks the forearms up as the ball goes.
    const float gripped = rig.Arm('R').y;
    animator->SetBool("IsKinematic", false);
    animator->Play("Throw");
    float highest = -1;
    for (int f = 0; f < 20; ++f) {
      g.Step();
      highest = std::max(highest, rig.Arm('R').y);
    }
    EXPECT_GT(highest, gripped + 0.3f);
    animator->Play("Idle");
    g.StepRealSeconds(1);
    for (char side : {'L', 'R'}) EXPECT_LT(rig.Hand(side).y - rig.root.transform().position().y, 0.55f) << side;
  }
}

TEST(CharacterRig, AtATouchTheHandsTakeTheBallWhileTheMatchRunsSlow) {
  // The touch slows the match twentyfold while the finger aims; the body
  // keeps real time, so the hands reach the ball while the finger is down.
  GameScene g(/*drawn=*/true);
  Rig rig(g.player->gameObject());
  g.StepRealSeconds(1);
  const float standing = rig.Height("Head");
  g.Down(g.BallPos());
  g.StepRealSeconds(0.75);
  ASSERT_LT(g.world().time().timeScale, 0.1);
  const vec3 hold = rig.root.FindInHierarchy("BallHoldPos")->transform().position();
  for (char side : {'L', 'R'}) EXPECT_LT(glm::length(rig.Hand(side) - hold), 0.5f) << side;
  EXPECT_NEAR(rig.Height("Head"), standing, 0.05f);
  g.Up(g.BallPos() + vec3(-1, -1, 0));
  g.Step(3);
}

TEST(CharacterRig, AHitKnocksTheBodyDownLimpAndItStandsUpWhenTheStunEnds) {
  struct Case {
    float speed;
    const char* state;
  };
  for (const Case& c : {Case{12, "Hit"}, Case{25, "HeavyHit"}}) {
    SCOPED_TRACE(c.state);
    GameScene g(/*drawn=*/true);
    Rig rig(g.player->gameObject());
    g.StepRealSeconds(1);
    const float standing = rig.Height("Head");
    const auto joints = rig.body.GetComponentsInChildren<ConfigurableJoint>();
    std::vector<vec3> pivotOnParent;
    for (ConfigurableJoint* j : joints)
      pivotOnParent.push_back(
          j->connectedBody()->transform().InverseTransformPoint(j->transform().TransformPoint(j->anchor())));
    g.player->OnCollisionEnter(Struck(*g.world().FindByName("EnemyBall"), c.speed));
    g.StepRealSeconds(0.1);
    ASSERT_EQ(rig.root.GetComponent<Animator>()->CurrentStateName(), c.state);
    EXPECT_TRUE(rig.driver.IsDown());
    EXPECT_FALSE(rig.ragdoll.isActive);
    EXPECT_TRUE(rig.AllSprings(rig.ragdoll.upperBodyDeactivePos, rig.ragdoll.lowerBodyDeactivePos));
    EXPECT_FALSE(rig.HipsHeld());
    // Down it goes, head first to the floor, the joints still holding.
    g.StepRealSeconds(1.4);
    EXPECT_LT(rig.Height("Head"), 0.45f);
    EXPECT_LT(rig.Height("Hips"), 0.45f);
    EXPECT_GT(rig.Height("Hips"), 0.f);
    for (size_t i = 0; i < joints.size(); ++i) {
      const vec3 onBody = joints[i]->transform().TransformPoint(joints[i]->anchor());
      const vec3 onParent = joints[i]->connectedBody()->transform().TransformPoint(pivotOnParent[i]);
      EXPECT_LT(glm::length(onBody - onParent), 0.05f) << joints[i]->gameObject().name();
    }
    // Limp: the body lies on its own floor, where the ball pushed it (to -x),
    // and the stun stars circle the head down there.
    EXPECT_LT(rig.Part("Head").position().x, rig.root.transform().position().x);
    const vec3 stars = g.player->stunnedEffect->transform().position();
    EXPECT_LT(glm::length(stars - rig.Part("Head").position()), 0.6f);
    while (g.player->isOnHit) g.Step();
    g.StepRealSeconds(2);
    EXPECT_FALSE(rig.driver.IsDown());
    EXPECT_TRUE(rig.ragdoll.isActive);
    EXPECT_TRUE(rig.HipsHeld());
    EXPECT_NEAR(rig.Height("Head"), standing, 0.15f);
  }
}

// A touch the moment the stun ends: the slide carries the body, which is
// up within the slide instead of being dragged half-risen over the floor.
TEST(CharacterRig, ABodyCarriedByASlideAsItGetsUpIsUpWithinTheSlide) {
  GameScene g(/*drawn=*/true);
  Rig rig(g.player->gameObject());
  g.StepRealSeconds(1);
  const float standing = rig.Height("Head");
  g.player->OnCollisionEnter(Struck(*g.world().FindByName("EnemyBall"), 12));
  while (g.player->isOnHit) g.Step();
  const vec3 from = g.player->transform().position();
  g.ball->transform().SetPosition(from + vec3(3, 0.35f, 0));
  g.Down(g.BallPos());
  g.StepRealSeconds(0.25);
  ASSERT_GT(g.player->transform().position().x, from.x + 1.5f);  // slid
  EXPECT_NEAR(rig.Height("Head"), standing, 0.15f);
  EXPECT_TRUE(rig.HipsHeld());
}

TEST(CharacterRig, ABodyKnockedTowardAWallLiesOnTheCourtSide) {
  GameScene g(/*drawn=*/true);
  Rig rig(g.player->gameObject());
  g.player->transform().SetPosition({-7.2f, 0, 0});  // the left wall's face is at -8
  g.StepRealSeconds(1);
  g.player->OnCollisionEnter(Struck(*g.world().FindByName("EnemyBall"), 15));
  g.StepRealSeconds(2);
  ASSERT_TRUE(rig.driver.IsDown());
  ASSERT_LT(rig.Height("Head"), 1.2f);  // slumped against the wall
  for (Rigidbody* part : rig.body.GetComponentsInChildren<Rigidbody>())
    EXPECT_GT(part->position().x, -8.f) << part->gameObject().name();
}

TEST(CharacterRig, WhatShowsOfTheStandingBodyIsInsideItsCapsule) {
  // The camera looks along z and balls fly in the plane z = 0, so a ball
  // hits the body where it shows: head, feet and hanging hands lie within
  // the capsule's outline, and a ray down onto the head meets the capsule.
  GameScene g(/*drawn=*/true);
  SceneObject* enemy = g.world().FindByName("Enemy");
  enemy->SetActive(true);
  enemy->GetComponent<EnemyController>()->SetEnabled(false);
  g.StepRealSeconds(1.5);
  auto* physics = g.world().GetService<PhysicsWorld>();
  for (const char* who : {"Player", "Enemy"}) {
    SCOPED_TRACE(who);
    Rig rig(*g.world().FindByName(who));
    const auto* capsule = rig.root.GetComponent<CapsuleCollider>();
    const vec3 feet = rig.root.transform().position();
    const float r = capsule->radius(), top = capsule->center().y + capsule->height() / 2;
    // Distance in the picture's plane from the capsule's axis segment.
    auto outside = [&](const vec3& p, float size) {
      const float y = std::clamp(p.y - feet.y, r, top - r);
      return glm::length(vec2(p.x - feet.x, p.y - feet.y - y)) + size - r;
    };
    // A shoe is a box turned about y: its half diagonal across.
    for (const std::string name : {"HeadMesh", "Shoe", "Hand"}) {
      const std::vector<Transform*> parts = Named(rig.body.transform(), name);
      EXPECT_FALSE(parts.empty()) << name;
      for (Transform* t : parts) {
        const vec3 half = t->lossyScale() * 0.5f;
        const bool shoe = name == "Shoe";
        const float size = shoe ? glm::length(vec2(half.x, half.z)) : std::max(half.x, half.y);
        // Feet stand under the rounded bottom, within its width; of a hand, its middle.
        const float out = shoe ? std::abs(t->position().x - feet.x) + size - r
                               : outside(t->position(), name == "Hand" ? 0.f : size);
        EXPECT_LE(out, 0.f) << name << " at " << t->position().x << ", " << t->position().y;
        EXPECT_GE(t->position().y - half.y, feet.y - 0.01f) << name;
      }
    }
    const vec3 head = rig.Part("HeadMesh").position();
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast(head + vec3(0, 3, 0), {0, -1, 0}, hit, 4.f));
    EXPECT_EQ(&hit.collider->gameObject(), &rig.root);
    EXPECT_GT(hit.point.y, head.y);
  }
}

}  // namespace
