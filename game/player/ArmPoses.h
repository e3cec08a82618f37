#pragma once
// The three arm poses shared by the player's and the opponent's ragdoll
// configs: which parts they pin and where they point the arm joints.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/player/CharacterPose.h"

namespace Zandrel {

struct RagdollParts {
  engine::Ref<engine::SceneObject> leftArm, leftForeArm, rightArm, rightForeArm;  // each with a ConfigurableJoint
  engine::Ref<engine::SceneObject> spine, hips;                                    // each with a Rigidbody
};

// Pins or frees hips then spine, then sets the arm joints' targets in the
// order left arm, left forearm, right arm, right forearm. Missing parts are
// skipped.
void ApplyArmPose(CharacterPose pose, const RagdollParts& parts);

}  // namespace Zandrel
