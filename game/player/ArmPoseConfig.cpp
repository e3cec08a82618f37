/*
 * Records the requested pose in the field a subclass exposes through PoseField, then applies it to
 * the six parts; PoseFields visits that same field before the parts.
 */
#include "game/player/ArmPoseConfig.h"

#include "engine/core/Fields.h"

using namespace engine;

namespace Zandrel {

void ArmPoseConfig::Apply(CharacterPose pose) {
  PoseField() = pose;
  ApplyArmPose(pose, {leftArm, leftForeArm, rightArm, rightForeArm, spine, hips});
}

void ArmPoseConfig::PoseFields(FieldVisitor& v, const char* poseName, CharacterPose& pose) {
  v(poseName, pose);
  v("leftArm", leftArm);
  v("leftForeArm", leftForeArm);
  v("rightArm", rightArm);
  v("rightForeArm", rightForeArm);
  v("spine", spine);
  v("hips", hips);
}

}  // namespace Zandrel
