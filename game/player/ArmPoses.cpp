/*
 * Turns a pose into kinematic flags for the hips and spine and target rotations for the four arm
 * joints. ApplyArmPose picks one of two angle tables and passes each part to Pin or Aim, which
 * also skip a part that lacks the needed component.
 */
#include "game/player/ArmPoses.h"

#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace Zandrel {

namespace {

struct PoseAngles {
  vec3 leftArm, leftForeArm, rightArm, rightForeArm;  // Euler degrees
};

constexpr PoseAngles kNormal{{290, 359, 75}, {0, 0, 10}, {290, 359, -75}, {0, 0, -10}};
constexpr PoseAngles kHolding{{325, 320, 75}, {4, 30, 25}, {323, 40, 291}, {356, 330, 333}};

void Pin(const Ref<SceneObject>& part, bool kinematic) {
  if (!part) return;
  if (auto* rb = part->GetComponent<Rigidbody>()) rb->SetKinematic(kinematic);
}

void Aim(const Ref<SceneObject>& part, const vec3& euler) {
  if (!part) return;
  if (auto* joint = part->GetComponent<ConfigurableJoint>()) joint->SetTargetRotation(Euler(euler));
}

}  // namespace

void ApplyArmPose(CharacterPose pose, const RagdollParts& parts) {
  // Only the hitting pose pins the body; grip and hitting share their angles.
  const bool pinned = pose == CharacterPose::BallHitting;
  // Written for every pose, not just the pinned one, so that leaving BallHitting frees the hips
  // and spine again.
  Pin(parts.hips, pinned);
  Pin(parts.spine, pinned);
  const PoseAngles& a = pose == CharacterPose::Normal ? kNormal : kHolding;
  Aim(parts.leftArm, a.leftArm);
  Aim(parts.leftForeArm, a.leftForeArm);
  Aim(parts.rightArm, a.rightArm);
  Aim(parts.rightForeArm, a.rightForeArm);
}

}  // namespace Zandrel
