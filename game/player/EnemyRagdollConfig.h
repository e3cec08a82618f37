#pragma once
// Sets the opponent's arm joints to a named pose and pins or frees its
// hips and spine (see ArmPoses.h). Scene events call the pose operations.
#include "engine/core/Component.h"
#include "game/player/ArmPoses.h"

namespace Zandrel {

class EnemyRagdollConfig : public engine::Component {
 public:
  CharacterPose enemyPose = CharacterPose::Normal;
  engine::Ref<engine::SceneObject> leftArm;
  engine::Ref<engine::SceneObject> leftForeArm;
  engine::Ref<engine::SceneObject> rightArm;
  engine::Ref<engine::SceneObject> rightForeArm;
  engine::Ref<engine::SceneObject> spine;
  engine::Ref<engine::SceneObject> hips;

  CharacterPose GetEnemyPose() const { return enemyPose; }
  void BallGripPose() { Apply(CharacterPose::BallGrip); }
  void NormalPose() { Apply(CharacterPose::Normal); }
  void BallHittingPose() { Apply(CharacterPose::BallHitting); }

  void Fields(engine::FieldVisitor& v) override;

 private:
  void Apply(CharacterPose pose);
};

}  // namespace Zandrel
