#pragma once
// Sits on the goal's trigger volume and decides from how a ball enters and
// leaves it whether the throw counts.
#include "engine/core/Component.h"

namespace Zandrel {

class GameManager;

class GoalManager : public engine::Component {
 public:
  int playerGoalChances = 0;
  int enemyGoalChances = 0;
  GameManager* gameManager = nullptr;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  bool ThrowerAbove(const engine::Ref<engine::SceneObject>& thrower) const;
};

}  // namespace Zandrel
