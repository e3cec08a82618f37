#pragma once
// What the player's and the opponent's pose components share: the arm
// joints to set to a named pose, and the hips and spine to pin or free (see
// ArmPoses.h). Scene events call the pose operations.
#include "engine/core/Component.h"
#include "game/player/ArmPoses.h"

namespace Zandrel {

class ArmPoseConfig : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> leftArm;
  engine::Ref<engine::SceneObject> leftForeArm;
  engine::Ref<engine::SceneObject> rightArm;
  engine::Ref<engine::SceneObject> rightForeArm;
  engine::Ref<engine::SceneObject> spine;
  engine::Ref<engine::SceneObject> hips;

  void BallGripPose() { Apply(CharacterPose::BallGrip); }
  void NormalPose() { Apply(CharacterPose::Normal); }
  void BallHittingPose() { Apply(CharacterPose::BallHitting); }

 protected:
  // The pose field comes first, under each twin's own name.
  void PoseFields(engine::FieldVisitor& v, const char* poseName, CharacterPose& pose);

 private:
  virtual CharacterPose& PoseField() = 0;
  void Apply(CharacterPose pose);
};

}  // namespace Zandrel
