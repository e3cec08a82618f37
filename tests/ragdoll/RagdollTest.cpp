// The ragdoll drives and arm poses on the jointed character rig template.
#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/Bootstrap.h"
#include "game/player/EnemyRagdollConfig.h"
#include "game/player/PlayerRagdollConfig.h"
#include "game/player/RagdollController.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using namespace Zandrel;

namespace {

// The order counts: the template test compares these names with the controller's lists index by
// index. The hips are in neither list because they have no joint, which is why six and four names
// go with eleven bodies.
const char* const kUpper[] = {"Spine", "Head", "UpperArmL", "LowerArmL", "UpperArmR", "LowerArmR"};
const char* const kLower[] = {"UpperLegL", "LowerLegL", "UpperLegR", "LowerLegR"};

float DegreesBetween(const quat& a, const quat& b) {
  return glm::degrees(2 * std::acos(std::min(1.f, std::abs(glm::dot(a, b)))));
}

// Each test gets a fresh world with a floor and one rig built from the template. The helpers look
// parts up by name in that rig, and the tests drive it through its controller, its configs or
// scripted keys.
class Rig : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& input = tw->AddService(std::make_unique<Input>());  // as the app adds it, first
    Bootstrap(tw.world());
    physics = tw->GetService<PhysicsWorld>();
    auto source = std::make_unique<ScriptedInputSource>();
    // The plain pointer is taken before the source moves into the input service, which owns it
    // from then on. Tests use it to add key presses later.
    keys = source.get();
    input.SetSource(std::move(source));
    SceneObject& floor = tw->CreateObject("Floor");
    // The box is 1 high and centred at -0.5, so its top surface lies at y = 0.
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({10, 1, 10});
    // The character issues place the template the same way, adding their config.
    Template t = SceneLoader::LoadTemplate(Paths::ContentDir() / "templates" / "CharacterRig.json");
    // Both configs are added to the template before it is instantiated, so they come to life with
    // the rig. The paths start below the rig's root. Both point at the same limbs, so a pose set
    // through one also changes what the other one works on.
    for (const char* type : {"PlayerRagdollConfig", "EnemyRagdollConfig"})
      t.json["components"].push_back({{"type", type},
                                      {"leftArm", "Hips/Spine/UpperArmL"},
                                      {"leftForeArm", "Hips/Spine/UpperArmL/LowerArmL"},
                                      {"rightArm", "Hips/Spine/UpperArmR"},
                                      {"rightForeArm", "Hips/Spine/UpperArmR/LowerArmR"},
                                      {"spine", "Hips/Spine"},
                                      {"hips", "Hips"}});
    rig = &tw->Instantiate(t);
    controller = rig->GetComponent<RagdollController>();
  }
  // Dereferences the search result directly, so the name must exist in the rig. Joint and Body
  // also need that part to have the component, and the hips have no joint.
  SceneObject& Part(const char* name) { return *rig->FindInHierarchy(name); }
  ConfigurableJoint& Joint(const char* name) { return *Part(name).GetComponent<ConfigurableJoint>(); }
  Rigidbody& Body(const char* name) { return *Part(name).GetComponent<Rigidbody>(); }

  // Steps of 0.02 s, so StepSeconds(0.2) runs ten frames.
  testing_support::TestWorld tw{0.02};
  PhysicsWorld* physics = nullptr;
  ScriptedInputSource* keys = nullptr;
  SceneObject* rig = nullptr;
  RagdollController* controller = nullptr;
};

TEST_F(Rig, TemplateIsElevenBodiesHeldByTenJoints) {
  tw.Step(1);
  EXPECT_EQ(rig->GetComponentsInChildren<Rigidbody>().size(), 11u);
  const auto joints = rig->GetComponentsInChildren<ConfigurableJoint>();
  ASSERT_EQ(joints.size(), 10u);
  for (ConfigurableJoint* j : joints) {
    EXPECT_TRUE(j->IsConnected()) << j->name();
    ASSERT_NE(j->connectedBody(), nullptr);
    // Joints follow the hierarchy: each one holds its part to the direct parent and not to some
    // body further up.
    EXPECT_EQ(&j->connectedBody()->transform(), j->transform().parent()) << j->name();
  }
  ASSERT_NE(controller, nullptr);
  // The sizes are asserted first because the loops below index the lists without a check of their
  // own.
  ASSERT_EQ(controller->upperBody.size(), std::size(kUpper));
  ASSERT_EQ(controller->lowerBody.size(), std::size(kLower));
  for (size_t i = 0; i < std::size(kUpper); ++i) EXPECT_EQ(controller->upperBody[i].get(), &Joint(kUpper[i]));
  for (size_t i = 0; i < std::size(kLower); ++i) EXPECT_EQ(controller->lowerBody[i].get(), &Joint(kLower[i]));
  // Limbs hang together: after the rig has fallen, every joint still holds
  // its pivot where it was on the connected part.
  std::vector<vec3> pivotOnParent;
  // Takes the joint's anchor from the part's space to world space and then into the parent's
  // space. This is the point on the parent where the joint should stay for as long as it holds.
  for (ConfigurableJoint* j : joints)
    pivotOnParent.push_back(
        j->connectedBody()->transform().InverseTransformPoint(j->transform().TransformPoint(j->anchor())));
  const vec3 start = Part("Head").transform().position();
  tw.StepSeconds(2);
  // Makes sure that the rig has really moved. In a rig that stood still, the joint check below
  // would pass without showing anything.
  EXPECT_GT(glm::length(Part("Head").transform().position() - start), 0.3f) << "the loose rig falls";
  for (size_t i = 0; i < joints.size(); ++i) {
    // The same pivot is computed twice in world space, once from the limb and once from its
    // parent. The distance between the two is how far the joint has been pulled apart, and 2 cm is
    // the limit.
    const vec3 onBody = joints[i]->transform().TransformPoint(joints[i]->anchor());
    const vec3 onParent = joints[i]->connectedBody()->transform().TransformPoint(pivotOnParent[i]);
    EXPECT_LT(glm::length(onBody - onParent), 0.02f) << joints[i]->name();
  }
}

TEST_F(Rig, SpringsSwitchAndLeaveDampersAndForceCaps) {
  // Give every drive its own damper and cap, so we see they stay.
  for (ConfigurableJoint* j : rig->GetComponentsInChildren<ConfigurableJoint>()) {
    // The X and YZ drives get different dampers and caps, so that mixing up the two drives would
    // show as well as overwriting them.
    j->SetAngularXDrive({1, 0.25f, 300});
    j->SetAngularYZDrive({1, 0.75f, 400});
  }
  // Compares whole drives: the spring must be the new one, while damper and cap must still be the
  // values set above.
  auto expectSprings = [&](float upper, float lower) {
    for (const char* n : kUpper) {
      EXPECT_EQ(Joint(n).angularXDrive(), (JointDrive{upper, 0.25f, 300})) << n;
      EXPECT_EQ(Joint(n).angularYZDrive(), (JointDrive{upper, 0.75f, 400})) << n;
    }
    for (const char* n : kLower) {
      EXPECT_EQ(Joint(n).angularXDrive(), (JointDrive{lower, 0.25f, 300})) << n;
      EXPECT_EQ(Joint(n).angularYZDrive(), (JointDrive{lower, 0.75f, 400})) << n;
    }
  };
  controller->ActivateRagdoll();
  EXPECT_TRUE(controller->isActive);
  expectSprings(controller->upperBodyActivePos, controller->lowerBodyActivePos);
  controller->DeactivateRagdoll();
  EXPECT_FALSE(controller->isActive);
  expectSprings(controller->upperBodyDeactivePos, controller->lowerBodyDeactivePos);
}

TEST_F(Rig, KeysAActivateAndSDeactivateAndSWinsInOneFrame) {
  keys->Key(0.1, 'a');
  // Both keys fall into the same frame. Since the ragdoll is already active from the first press,
  // only the S press can explain the inactive state at the end.
  keys->Key(0.3, 'a').Key(0.3, 's');
  // Stops at 0.2 s, between the two key times. The next 0.2 s run past 0.3 s and take in the
  // double press.
  tw.StepSeconds(0.2);
  EXPECT_TRUE(controller->isActive);
  EXPECT_EQ(Joint("Head").angularXDrive().positionSpring, controller->upperBodyActivePos);
  EXPECT_EQ(Joint("LowerLegL").angularYZDrive().positionSpring, controller->lowerBodyActivePos);
  tw.StepSeconds(0.2);
  EXPECT_FALSE(controller->isActive);
  EXPECT_EQ(Joint("Head").angularXDrive().positionSpring, controller->upperBodyDeactivePos);
  EXPECT_EQ(Joint("LowerLegL").angularYZDrive().positionSpring, controller->lowerBodyDeactivePos);
}

// The two configs name their pose getter differently. This trait gives CheckPoses one call for
// both; a further config type needs a specialization of its own.
template <class Config>
struct Twin;
template <>
struct Twin<PlayerRagdollConfig> {
  static CharacterPose Pose(const PlayerRagdollConfig& c) { return c.GetPlayerPose(); }
};
template <>
struct Twin<EnemyRagdollConfig> {
  static CharacterPose Pose(const EnemyRagdollConfig& c) { return c.GetEnemyPose(); }
};

// Runs the same pose table against either config type. It is a free function and cannot reach the
// protected helpers of Rig, so the joint and body lookups are passed in.
template <class Config>
void CheckPoses(Rig& rigTest, SceneObject& rig, const std::function<ConfigurableJoint&(const char*)>& joint,
                const std::function<Rigidbody&(const char*)>& body) {
  Config& config = *rig.GetComponent<Config>();
  struct Row {
    // A pointer to a member function, so that a row can name the pose method to call on the
    // config.
    void (Config::*op)();
    CharacterPose pose;
    bool pinned;
    vec3 leftArm, leftForeArm, rightArm, rightForeArm;
  };
  // The hitting and grip poses have the same arm angles and differ in the pinning alone. The
  // hitting pose comes first and last, so the rows cover pinning, freeing, staying free and
  // pinning again. The poses are set without stepping the world in between, so the checks see what
  // the methods set directly.
  const Row rows[] = {
      {&Config::BallHittingPose, CharacterPose::BallHitting, true, {325, 320, 75}, {4, 30, 25}, {323, 40, 291}, {356, 330, 333}},
      {&Config::NormalPose, CharacterPose::Normal, false, {290, 359, 75}, {0, 0, 10}, {290, 359, -75}, {0, 0, -10}},
      {&Config::BallGripPose, CharacterPose::BallGrip, false, {325, 320, 75}, {4, 30, 25}, {323, 40, 291}, {356, 330, 333}},
      {&Config::BallHittingPose, CharacterPose::BallHitting, true, {325, 320, 75}, {4, 30, 25}, {323, 40, 291}, {356, 330, 333}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.pose));
    (config.*r.op)();
    EXPECT_EQ(Twin<Config>::Pose(config), r.pose);
    EXPECT_EQ(body("Hips").isKinematic(), r.pinned);
    EXPECT_EQ(body("Spine").isKinematic(), r.pinned);
    // Compares rotations and not the Euler numbers, since different angles can describe the same
    // rotation: 330 degrees about one axis equals -30.
    EXPECT_LT(DegreesBetween(joint("UpperArmL").targetRotation(), Euler(r.leftArm)), 1e-3f);
    EXPECT_LT(DegreesBetween(joint("LowerArmL").targetRotation(), Euler(r.leftForeArm)), 1e-3f);
    EXPECT_LT(DegreesBetween(joint("UpperArmR").targetRotation(), Euler(r.rightArm)), 1e-3f);
    EXPECT_LT(DegreesBetween(joint("LowerArmR").targetRotation(), Euler(r.rightForeArm)), 1e-3f);
  }
  (void)rigTest;
}

TEST_F(Rig, PoseTablesForBothTwins) {
  auto joint = [&](const char* n) -> ConfigurableJoint& { return Joint(n); };
  auto body = [&](const char* n) -> Rigidbody& { return Body(n); };
  // Both runs use the same rig. The first one ends in the hitting pose, so the second starts with
  // hips and spine already pinned.
  CheckPoses<PlayerRagdollConfig>(*this, *rig, joint, body);
  CheckPoses<EnemyRagdollConfig>(*this, *rig, joint, body);
}

TEST_F(Rig, HittingPosePinsHipsAndSpineUntilAnotherPoseFreesThem) {
  auto& config = *rig->GetComponent<PlayerRagdollConfig>();
  controller->ActivateRagdoll();
  tw.StepSeconds(0.5);
  config.BallHittingPose();
  // The positions are taken after the pose has pinned the bodies, so they are the places where
  // hips and spine must stay.
  const vec3 hips = Part("Hips").transform().position();
  const vec3 spine = Part("Spine").transform().position();
  const vec3 hand = Part("LowerArmL").transform().position();
  Body("Hips").AddImpulse({50, 0, 0});  // ignored while pinned
  tw.StepSeconds(1);
  // Exact equality is intended: a kinematic body is not moved by gravity, impulses or joints, so
  // not even a tiny drift is allowed.
  EXPECT_EQ(Part("Hips").transform().position(), hips);
  EXPECT_EQ(Part("Spine").transform().position(), spine);
  // The physics body is checked besides the transform, so the two cannot disagree about where the
  // hips are.
  EXPECT_EQ(Body("Hips").position(), hips);
  EXPECT_GT(glm::length(Part("LowerArmL").transform().position() - hand), 0.05f) << "the arms still move";

  config.NormalPose();
  // The same kind of push as before, now on a freed body. It has to move the hips, which shows
  // that the pinning was the reason they stayed in place.
  Body("Hips").AddImpulse({20, 0, 0});
  tw.StepSeconds(0.5);
  EXPECT_GT(glm::length(Part("Hips").transform().position() - hips), 0.1f);
}

TEST_F(Rig, ArmJointsReachThePoseWithoutGravity) {
  // Without gravity only the joint drives move the arms. With it, the weight of the limbs would
  // hold them away from the target angles.
  physics->SetGravity({0, 0, 0});
  auto& config = *rig->GetComponent<PlayerRagdollConfig>();
  // Switches on the active springs that pull the arms towards the target. The pose itself only
  // sets target rotations and pins the body.
  controller->ActivateRagdoll();
  config.BallHittingPose();
  tw->time().SetTimeScale(0.05);  // slow motion, as while aiming
  // 40 s at 5 % speed make 2 s of game time, the time the drives have to swing the arms into
  // place.
  tw.StepSeconds(40);             // two seconds of game time
  struct Arm {
    const char* part;
    vec3 euler;
  };
  for (const Arm& a : {Arm{"UpperArmL", {325, 320, 75}}, Arm{"LowerArmL", {4, 30, 25}},
                       Arm{"UpperArmR", {323, 40, 291}}, Arm{"LowerArmR", {356, 330, 333}}}) {
    SceneObject& p = Part(a.part);
    // Rotation relative to the connected part; the rig starts with none.
    const quat relative = glm::inverse(p.transform().parent()->rotation()) * p.transform().rotation();
    // The joint's target rotation runs opposite to the part's own rotation relative to its parent,
    // so a limb at rest in its pose shows the inverse of the target. Springs settle only
    // approximately, hence the 5 degrees.
    EXPECT_LT(DegreesBetween(relative, glm::inverse(Euler(a.euler))), 5.f) << a.part;
  }
}

}  // namespace
