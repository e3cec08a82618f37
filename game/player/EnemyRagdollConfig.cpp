/*
 * Stores the requested pose in enemyPose and passes the six body parts to ApplyArmPose, then lets
 * a visitor reach the pose first and the parts after it.
 */
#include "game/player/EnemyRagdollConfig.h"

#include "engine/core/Fields.h"

using namespace engine;

namespace Zandrel {

void EnemyRagdollConfig::Apply(CharacterPose pose) {
  enemyPose = pose;
  ApplyArmPose(pose, {leftArm, leftForeArm, rightArm, rightForeArm, spine, hips});
}

void EnemyRagdollConfig::Fields(FieldVisitor& v) {
  v("enemyPose", enemyPose);
  v("leftArm", leftArm);
  v("leftForeArm", leftForeArm);
  v("rightArm", rightArm);
  v("rightForeArm", rightForeArm);
  v("spine", spine);
  v("hips", hips);
}

}  // namespace Zandrel
