// The characters' controller in content/animators: the triggers the game
// sends lead to states that visibly move the rig, and back to Idle.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneLoader.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Parents stand before their children: SetUp creates the bones in this order and looks each parent
// up by name under the body. An empty parent hangs the bone on the body itself.
const char* kBones[][2] = {  // bone, parent
    {"Hips", ""},           {"Spine", "Hips"},      {"Head", "Spine"},      {"UpperArmL", "Spine"},
    {"LowerArmL", "UpperArmL"}, {"UpperArmR", "Spine"}, {"LowerArmR", "UpperArmR"}, {"UpperLegL", "Hips"},
    {"LowerLegL", "UpperLegL"}, {"UpperLegR", "Hips"}, {"LowerLegR", "UpperLegR"}};

struct CharacterController : ::testing::Test {
  TestWorld tw;
  SceneObject* body = nullptr;
  Animator* animator = nullptr;

  // The rig is built before the controller is set, so the animator can find each bone it names.
  // The one step at the end lets a test begin with the animator already in Idle.
  void SetUp() override {
    body = &tw->CreateObject("Player");
    for (auto& [bone, parent] : kBones) {
      Transform* p = *parent ? &body->FindInHierarchy(parent)->transform() : &body->transform();
      tw->CreateObject(bone, p).transform().SetLocalPosition({0, 0.3f, 0});
    }
    animator = &body->AddComponent<Animator>();
    animator->SetController(AnimatorController::LoadNamed("Character"));
    tw.Step();
  }
  // Degrees the bone has turned away from its rest pose.
  float Turned(const char* bone) const {
    // The bones are created without a rotation, so their rest pose is the identity and the angle
    // of the local rotation is the whole turn. Giving a bone a rotated rest pose in SetUp would
    // break this measure.
    return glm::degrees(glm::angle(body->FindInHierarchy(bone)->transform().localRotation()));
  }
  void Run(double seconds) { tw.StepSeconds(seconds); }
  // A trigger that no transition consumed would stay set and could fire a later one, so the tests
  // end by checking that none is left. IsKinematic is a bool and stays out of the list.
  bool AnyTriggerSet() const {
    for (const char* t : {"Grip", "Idle", "Hit", "HeavyHit", "Fall", "Ground"})
      if (animator->IsTriggerSet(t)) return true;
    return false;
  }
};

TEST_F(CharacterController, HasTheGamesParametersAndMovesOnlyTheRigsBones) {
  const auto& c = *animator->controller();
  for (const char* t : {"Grip", "Idle", "Hit", "HeavyHit", "Fall", "Ground"}) {
    const int i = c.FindParameter(Animator::StringToHash(t));
    // A missing parameter gives a negative index, so this must stop the test before the index is
    // used below.
    ASSERT_GE(i, 0) << t;
    EXPECT_EQ(c.parameters[i].type, AnimatorParameterType::Trigger) << t;
  }
  const int k = c.FindParameter(Animator::StringToHash("IsKinematic"));
  ASSERT_GE(k, 0);
  EXPECT_EQ(c.parameters[k].type, AnimatorParameterType::Bool);
  for (int i = 0; i < animator->BoneCount(); ++i)
    EXPECT_NE(animator->BoneTransform(i), nullptr) << animator->BoneName(i);
  EXPECT_EQ(tw.log().CountAt(LogLevel::Warning), 0);
  EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(CharacterController, TheRigTemplateHasEveryBone) {
  const auto file = Paths::ContentDir() / "templates" / "CharacterRig.json";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is not there yet";
  std::vector<std::string> names;
  // A std::function rather than auto, because the lambda calls itself by name to go down the
  // children.
  std::function<void(const Json&)> walk = [&](const Json& o) {
    if (o.contains("name")) names.push_back(o["name"].get<std::string>());
    if (o.contains("children"))
      for (auto& c : o["children"]) walk(c);
  };
  walk(SceneLoader::ReadJsonFile(file));
  // Checked one way only: the template may hold further objects, but a bone the controller
  // animates must be among its names.
  for (const std::string& bone : animator->controller()->bones)
    EXPECT_NE(std::find(names.begin(), names.end(), bone), names.end()) << bone;
}

TEST_F(CharacterController, ThePlayersGripRaisesTheThrowingArmAndTheReleaseThrows) {
  // The touch that grips also slows time to 0.05. The player never says
  // when it lets go: the arm stays up while slow motion holds the aim (at
  // most 5 real seconds, 0.25 s of game time).
  animator->SetTrigger("Grip");
  tw->time().SetTimeScale(0.05);
  // 2.5 real seconds at scale 0.05 are 0.125 s of game time; the second run brings it to 0.25 s,
  // still in Grip.
  Run(2.5);
  EXPECT_EQ(animator->CurrentStateName(), "Grip");
  EXPECT_GT(Turned("UpperArmR"), 120);
  Run(2.5);
  EXPECT_EQ(animator->CurrentStateName(), "Grip");
  tw->time().SetTimeScale(1);
  // At full speed 0.2 s more makes about 0.45 s of game time since the grip, by which the throw
  // must have begun without any further trigger.
  Run(0.2);
  EXPECT_EQ(animator->CurrentStateName(), "Throw");
  Run(0.8);
  EXPECT_EQ(animator->CurrentStateName(), "Idle");
  EXPECT_LT(Turned("UpperArmR"), 15);
  EXPECT_FALSE(AnyTriggerSet());
}

TEST_F(CharacterController, TheOpponentHoldsWhileKinematicAndThrowsOnIdle) {
  animator->SetTrigger("Grip");
  animator->SetBool("IsKinematic", true);
  // Far longer than the 0.45 s or so after which the player's grip turns into a throw, so it is
  // the bool that holds the state.
  Run(3);
  EXPECT_EQ(animator->CurrentStateName(), "Grip");
  animator->SetBool("IsKinematic", false);
  animator->SetTrigger("Idle");
  tw.Step();
  EXPECT_EQ(animator->CurrentStateName(), "Throw");
  Run(0.8);
  EXPECT_EQ(animator->CurrentStateName(), "Idle");
  EXPECT_FALSE(AnyTriggerSet());
}

TEST_F(CharacterController, HitsStaggerOrKnockDownUntilIdle) {
  struct Case {
    const char* trigger;
    const char* bone;  // what visibly moves
    float degrees;
    const char* afterIdle;
  };
  // The trigger's name is also the name of the state it leads to. Both cases share one animator,
  // so the second relies on the first having returned to Idle.
  for (const Case& c : {Case{"Hit", "Spine", 15, "Idle"}, Case{"HeavyHit", "Hips", 70, "Ground"}}) {
    SCOPED_TRACE(c.trigger);
    animator->SetTrigger(c.trigger);
    Run(3);  // stunned
    EXPECT_EQ(animator->CurrentStateName(), c.trigger);
    EXPECT_GT(Turned(c.bone), c.degrees);
    animator->SetTrigger("Idle");  // the stun ends
    tw.Step();
    EXPECT_EQ(animator->CurrentStateName(), c.afterIdle);
    Run(2.5);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_LT(Turned("Hips"), 5);
    EXPECT_FALSE(AnyTriggerSet());
  }
}

TEST_F(CharacterController, AFallLiesDownAndTheLandingGetsUp) {
  animator->SetTrigger("Fall");
  Run(1);
  EXPECT_EQ(animator->CurrentStateName(), "Falling");
  EXPECT_GT(Turned("Hips"), 70);
  animator->SetTrigger("Ground");
  tw.Step();
  EXPECT_EQ(animator->CurrentStateName(), "Ground");
  // After the landing step, 0.3 s still finds the hips down, 1.3 s finds them rising and 1.9 s
  // must be enough to reach Idle.
  Run(0.3);
  EXPECT_GT(Turned("Hips"), 70);  // still lying
  Run(1.0);
  EXPECT_LT(Turned("Hips"), 60);  // getting up
  Run(0.6);
  EXPECT_EQ(animator->CurrentStateName(), "Idle");
  EXPECT_FALSE(AnyTriggerSet());
}

}  // namespace
