/*
 * Polls the game state each update and turns a change to LevelCompleted or GameOver into one
 * RecordLevel call and a fresh label. Start must succeed first, as it sets the pointers Update
 * uses without checking.
 */
#include "game/save/PlayerStatsTracker.h"

#include "engine/core/ContentError.h"
#include "engine/core/SceneObject.h"
#include "engine/widgets/Text.h"
#include "game/Wiring.h"
#include "game/match/GameManager.h"
#include "game/save/PlayerStats.h"

namespace Zandrel {

void PlayerStatsTracker::Fields(engine::FieldVisitor& v) {
  v("stats", stats);
  v("statsText", statsText);
}

void PlayerStatsTracker::Start() {
  stats_ = dynamic_cast<PlayerStats*>(stats.get());
  if (!stats_) throw engine::ContentError(gameObject().Path() + ": PlayerStatsTracker.stats: not a PlayerStats asset");
  game_ = &RequiredInstance<GameManager>(*this, "GameManager");
  // Starting from the present state means an ending already reached is not counted.
  last_ = game_->currGameState;
  ShowStats();
}

void PlayerStatsTracker::Update() {
  // Only changes count, so remaining in GameOver for many updates records one loss.
  if (game_->currGameState == last_) return;
  const GameState now = game_->currGameState;
  last_ = now;
  if (now != GameState::LevelCompleted && now != GameState::GameOver) return;
  stats_->RecordLevel(now == GameState::LevelCompleted);
  ShowStats();
}

void PlayerStatsTracker::ShowStats() {
  // The label is optional; counting works without it.
  if (!statsText) return;
  statsText->SetText("Played " + std::to_string(stats_->levelsPlayed) + "   Won " +
                     std::to_string(stats_->levelsWon) + "   Best streak " + std::to_string(stats_->bestStreak));
}

}  // namespace Zandrel
