/*
 * Recomputes the win reward whenever the arrow enters a slot, and passes it to UIManager and the
 * label. Leaving a slot only dims it: the last slot entered keeps its factor until another is
 * entered. Both triggers do nothing unless the game state is LevelCompleted.
 */
#include "game/ui/MultiplierArrow.h"

#include "engine/core/ContentError.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/widgets/Collider2D.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/ui/UIManager.h"

using namespace engine;

namespace Zandrel {

namespace {
bool LevelCompleted() {
  const GameManager* gm = GameManager::Instance();
  return gm && gm->currGameState == GameState::LevelCompleted;
}
}  // namespace

void MultiplierArrow::Start() {
  if (!multipliedCoins) throw ContentError(gameObject().Path() + ": MultiplierArrow.multipliedCoins must be set");
}

int MultiplierArrow::FactorOf(const std::string& tag) {
  if (tag == "2x") return 2;
  if (tag == "3x") return 3;
  if (tag == "5x") return 5;
  return 1;
}

int MultiplierArrow::ScoreMultiplier() const { return multiplier ? FactorOf(multiplier->tag()) : 1; }

void MultiplierArrow::Tint(Collider2D& slot, const Color& c) {
  // The picture sits on the collider's parent; a slot without a parent or an Image is left
  // untinted.
  if (Transform* parent = slot.transform().parent())
    if (auto* image = parent->gameObject().GetComponent<Image>()) image->SetColor(c);
}

void MultiplierArrow::OnTriggerEnter2D(Collider2D& other) {
  if (!LevelCompleted()) return;
  Tint(other, kSlotOn);
  // Must be set before the sum below, because ScoreMultiplier reads its tag: a level reward of 140
  // in a "3x" slot gives 420.
  multiplier = &other.gameObject();
  const LevelManager* lm = LevelManager::Instance();
  coins = (lm ? lm->GetCoinsForCompletingLevel() : 0) * ScoreMultiplier();
  if (UIManager* ui = UIManager::Instance()) ui->multipliedCoins = coins;
  multipliedCoins->SetText(std::to_string(coins));
}

void MultiplierArrow::OnTriggerExit2D(Collider2D& other) {
  if (!LevelCompleted()) return;
  Tint(other, kSlotOff);
}

void MultiplierArrow::Fields(FieldVisitor& v) {
  v("multipliedCoins", multipliedCoins);
  v("coins", coins);
}

}  // namespace Zandrel
