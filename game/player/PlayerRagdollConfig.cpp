/*
 * Stores the chosen pose in playerPose, then passes it to ApplyArmPose with the arm, spine and hip
 * parts, whose order in the list must stay as it is.
 */
#include "game/player/PlayerRagdollConfig.h"

#include "engine/core/Fields.h"

using namespace engine;

namespace Zandrel {

void PlayerRagdollConfig::Apply(CharacterPose pose) {
  playerPose = pose;
  ApplyArmPose(pose, {leftArm, leftForeArm, rightArm, rightForeArm, spine, hips});
}

void PlayerRagdollConfig::Fields(FieldVisitor& v) {
  v("playerPose", playerPose);
  v("leftArm", leftArm);
  v("leftForeArm", leftForeArm);
  v("rightArm", rightArm);
  v("rightForeArm", rightForeArm);
  v("spine", spine);
  v("hips", hips);
}

}  // namespace Zandrel
