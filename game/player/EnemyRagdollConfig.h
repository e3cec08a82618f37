#pragma once
// The opponent's arm poses; the pose logic is ArmPoseConfig's.
#include "game/player/ArmPoseConfig.h"

namespace Zandrel {

class EnemyRagdollConfig : public ArmPoseConfig {
 public:
  CharacterPose enemyPose = CharacterPose::Normal;

  CharacterPose GetEnemyPose() const { return enemyPose; }
  void Fields(engine::FieldVisitor& v) override { PoseFields(v, "enemyPose", enemyPose); }

 private:
  CharacterPose& PoseField() override { return enemyPose; }
};

}  // namespace Zandrel
