/*
 * Charges a purchase to the coin balance and runs the timed effects of the store as routines on
 * the caller's component. CoinsDecrement settles the balance first and then starts TextCounter, so
 * the label only catches up with a value that is already final. ShowInsuffCoinPanel looks its
 * panel up in the scene on each call and leaves the hiding to a delayed routine.
 */
#include "game/store/StoreCoins.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/ContentError.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/widgets/Text.h"
#include "game/GameTrace.h"
#include "game/match/GameManager.h"
#include "game/save/SavedKeys.h"
#include "game/ui/UIManager.h"

namespace Zandrel {

namespace {

// The last one in drawing order, so the panel shows above whatever screen is open.
void LastNamed(engine::SceneObject& o, std::string_view name, engine::SceneObject*& found) {
  // A parent is tested before its children and a later match overwrites an earlier one, so the
  // walk cannot stop at the first hit.
  if (o.name() == name) found = &o;
  for (engine::Transform* child : o.transform().children()) LastNamed(child->gameObject(), name, found);
}

engine::SceneObject* FindPanel(engine::World& world) {
  engine::SceneObject* found = nullptr;
  for (engine::SceneObject* root : world.RootObjects()) LastNamed(*root, "InsuffCoinsPanel", found);
  return found;
}

engine::Routine HideAfter(engine::Ref<engine::SceneObject> panel, double seconds) {
  co_await engine::WaitRealSeconds{seconds};
  // The panel may be destroyed during the wait, so the reference is tested again before use.
  if (panel) panel->SetActive(false);
}

}  // namespace

engine::Routine StoreCoins::TextCounter(engine::Ref<engine::Text> label, int from, int to, float seconds) {
  engine::World* world = engine::World::Active();
  const double start = world->time().realtimeSinceStartup;
  for (;;) {
    // A zero or negative duration gives t = 1, which avoids the division and goes straight to the
    // final value. Counting from 100 to 40 over 1 second, a frame at 0.25 s shows 100 - 15 = 85.
    const double t = seconds > 0 ? (world->time().realtimeSinceStartup - start) / seconds : 1.0;
    if (!label) co_return;
    if (t >= 1) break;
    label->SetText(std::to_string(from + static_cast<int>(std::lround((to - from) * t))));
    co_await engine::NextFrame{};
  }
  label->SetText(std::to_string(to));
}

void StoreCoins::ShowInsuffCoinPanel(engine::Component& owner) {
  engine::SceneObject* panel = FindPanel(owner.world());
  if (!panel) throw engine::ContentError("the scene has no InsuffCoinsPanel for the stores");
  panel->SetActive(true);
  GameTrace::Event(owner.world(), "store: not enough coins");
  owner.StartRoutine(HideAfter(panel, 2.0));
}

void StoreCoins::CoinsDecrement(engine::Component& owner, int price) {
  GameManager* gm = GameManager::Instance();
  // The label needs the old balance as its starting point. The price is not compared with the
  // balance here; that is up to the caller.
  const int before = gm->playerCoins;
  gm->playerCoins = before - price;
  gm->CoinsNegativeCheck();
  GameTrace::Event(owner.world(), "store: bought for " + std::to_string(price) + ", coins " + std::to_string(gm->playerCoins));
  if (auto* prefs = owner.world().GetService<engine::PrefStore>()) keys::kPlayerCoins.Write(*prefs, gm->playerCoins);
  if (UIManager* ui = UIManager::Instance(); ui && ui->playerCurrCoinsText)
    owner.StartRoutine(TextCounter(ui->playerCurrCoinsText, before, gm->playerCoins, 1.f));
}

}  // namespace Zandrel
