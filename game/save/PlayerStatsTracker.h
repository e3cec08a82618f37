#pragma once
// Counts every level that ends (a win or a game over) into the stats asset
// and shows the record on a label.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Resources.h"
#include "game/match/GameState.h"

namespace engine {
class Text;
}

namespace Zandrel {

class GameManager;
class PlayerStats;

class PlayerStatsTracker : public engine::Component {
 public:
  std::shared_ptr<engine::DataAsset> stats;  // a PlayerStats asset
  engine::Ref<engine::Text> statsText;

  void Start() override;
  void Update() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void ShowStats();
  PlayerStats* stats_ = nullptr;
  const GameManager* game_ = nullptr;  // checked at Start
  GameState last_ = GameState::Started;
};

}  // namespace Zandrel
