// Configurable joints: angular drives pull a body to its target rotation,
// at both step sizes; drive values read back; the torque cap holds.
#include "engine/physics/ConfigurableJoint.h"
#include "tests/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

class Joints : public PhysicsScene {
 protected:
  // A rod along x hinged to the world at its left end.
  ConfigurableJoint& Rod(vec3 at, bool gravity) {
    SceneObject& rod = tw->CreateObject("Rod");
    rod.transform().SetPosition(at);
    rod.AddComponent<BoxCollider>().SetSize({0.5f, 0.1f, 0.1f});
    rod.AddComponent<Rigidbody>().SetUseGravity(gravity);
    return rod.AddComponent<ConfigurableJoint>();
  }
};

float DegreesBetween(const quat& a, const quat& b) {
  return glm::degrees(2 * std::acos(std::min(1.f, std::abs(glm::dot(a, b)))));
}

TEST_F(Joints, DrivesReachTheTargetRotationAtBothStepSizes) {
  struct Case {
    vec3 euler;
    JointDrive x, yz;
    bool together = false;  // both drives set in one call
  };
  const Case cases[] = {
      {{0, 0, 60}, {0, 0}, {20, 1}},      // about z: the YZ drive
      {{-45, 0, 0}, {20, 1}, {0, 0}},     // about x: the X drive
      {{290, 359, 75}, {20, 1}, {20, 1}}, // an arm pose
      {{290, 359, 75}, {20, 1}, {20, 1}, true},
  };
  for (double scale : {1.0, 0.05}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "target " << c.euler.x << "," << c.euler.y << "," << c.euler.z
                                      << " scale " << scale << (c.together ? " together" : ""));
      tw->time().SetTimeScale(scale);
      ConfigurableJoint& j = Rod({0, 0, 0}, false);
      if (c.together) {
        j.SetAngularDrives(c.x, c.yz);
      } else {
        j.SetAngularXDrive(c.x);
        j.SetAngularYZDrive(c.yz);
      }
      j.SetTargetRotation(Euler(c.euler));
      tw.StepSeconds(3 / scale);  // three seconds of simulated time
      ASSERT_TRUE(j.IsConnected());
      // The body turns by the inverse of the target (the pose tables' convention).
      const quat want = glm::inverse(Euler(c.euler));
      EXPECT_LT(DegreesBetween(j.transform().rotation(), want), 2.f);
      EXPECT_EQ(j.angularXDrive(), c.x);
      EXPECT_EQ(j.angularYZDrive(), c.yz);
      tw->DestroyImmediate(j.gameObject());
    }
  }
}

TEST_F(Joints, ConnectedBodyHoldsThePivotAndCarriesTheChild) {
  physics->SetGravity({0, 0, 0});
  SceneObject& arm = tw->CreateObject("Arm");
  arm.AddComponent<BoxCollider>().SetSize({0.5f, 0.1f, 0.1f});
  Rigidbody& armBody = arm.AddComponent<Rigidbody>();
  SceneObject& fore = tw->CreateObject("ForeArm");
  fore.transform().SetPosition({0.55f, 0, 0});
  fore.AddComponent<BoxCollider>().SetSize({0.5f, 0.1f, 0.1f});
  fore.AddComponent<Rigidbody>();
  auto& j = fore.AddComponent<ConfigurableJoint>();
  j.SetAnchor({-0.275f, 0, 0});
  j.SetConnectedBody(&armBody);
  j.SetAngularYZDrive({30, 1});
  j.SetTargetRotation(Euler(0, 0, 90));
  armBody.SetAngularVelocity({0, 0, 1});
  tw.StepSeconds(3);
  // The forearm's left end stays on the arm's right end, and it bent 90 degrees.
  const vec3 pivotOnArm = arm.transform().TransformPoint({0.275f, 0, 0});
  const vec3 pivotOnFore = fore.transform().TransformPoint({-0.275f, 0, 0});
  EXPECT_LT(glm::length(pivotOnArm - pivotOnFore), 0.01f);
  const quat relative = glm::inverse(arm.transform().rotation()) * fore.transform().rotation();
  EXPECT_LT(DegreesBetween(relative, Euler(0, 0, -90)), 3.f);
}

TEST_F(Joints, MaximumForceCapsTheDrive) {
  struct Case {
    float maxForce;
    bool holds;
  };
  // A 1 kg rod of half a unit needs about 2.5 N m to stay level.
  for (const Case c : {Case{JointDrive::kNoLimit, true}, Case{5, true}, Case{0.5f, false}}) {
    SCOPED_TRACE(c.maxForce);
    ConfigurableJoint& j = Rod({0.25f, 0, 0}, true);
    j.SetAnchor({-0.25f, 0, 0});  // hinged at its left end
    j.SetAngularYZDrive({2000, 50, c.maxForce});
    tw.StepSeconds(2);
    const float droop = std::abs(j.transform().eulerAngles().z - 360.f * (j.transform().eulerAngles().z > 180));
    if (c.holds) EXPECT_LT(droop, 30.f);
    else EXPECT_GT(droop, 45.f);
    tw->DestroyImmediate(j.gameObject());
  }
}

}  // namespace
}  // namespace physics_test
