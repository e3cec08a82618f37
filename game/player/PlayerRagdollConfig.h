#pragma once
// The player's arm poses; the pose logic is ArmPoseConfig's.
#include "game/player/ArmPoseConfig.h"

namespace Zandrel {

class PlayerRagdollConfig : public ArmPoseConfig {
 public:
  CharacterPose playerPose = CharacterPose::Normal;

  CharacterPose GetPlayerPose() const { return playerPose; }
  void Fields(engine::FieldVisitor& v) override { PoseFields(v, "playerPose", playerPose); }

 private:
  CharacterPose& PoseField() override { return playerPose; }
};

}  // namespace Zandrel
