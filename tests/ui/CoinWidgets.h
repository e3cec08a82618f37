/*
 * Builds named scene objects under a fresh canvas and stores them in the public fields of a
 * UIManager. Widget gives each object its RectTransform, and WireCoinSide adds the component a
 * field wants and sets what is visible at the start. Parents come first: the win, gift and
 * multiplier panels must exist before the widgets hung below them. The coin text, reward text and
 * win panel are made only when the caller has not set them; the other single fields are
 * overwritten.
 */
#pragma once
// The smallest coin side a UIManager starts with: the panels, labels,
// coins, gift bar, arrow, toast and stars it is wired to, as plain widgets
// under one canvas, plus the review manager the next-level step asks.
#include "engine/core/World.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "game/services/InAppReviewManager.h"
#include "game/ui/UIManager.h"

namespace ui_testing {

inline engine::SceneObject& Widget(engine::World& w, const char* name, engine::Transform* parent) {
  auto& o = w.CreateObject(name, parent);
  o.AddComponent<engine::RectTransform>();
  return o;
}

inline void WireCoinSide(engine::World& w, Zandrel::UIManager& ui) {
  auto& canvas = w.CreateObject("CoinCanvas");
  canvas.AddComponent<engine::Canvas>();
  engine::Transform* c = &canvas.transform();
  if (!ui.playerCurrCoinsText) ui.playerCurrCoinsText = &Widget(w, "Coins", c).AddComponent<engine::Text>();
  if (!ui.onLevelCompleteCoinsText)
    ui.onLevelCompleteCoinsText = &Widget(w, "Reward", c).AddComponent<engine::Text>();
  if (!ui.playerWinPanel) ui.playerWinPanel = &Widget(w, "WinPanel", c);
  ui.insuffCoinsPanel = &Widget(w, "InsuffCoinsPanel", c);
  ui.giftPanel = &Widget(w, "GiftPanel", c);
  ui.multiplierPanel = &Widget(w, "MultiplierPanel", c);
  // This also hides a win panel the caller supplied. The multiplier panel is left out and stays
  // active.
  for (auto* o : {ui.playerWinPanel.get(), ui.insuffCoinsPanel.get(), ui.giftPanel.get()}) o->SetActive(false);
  auto& fill = Widget(w, "GiftFill", &ui.giftPanel->transform()).AddComponent<engine::Image>();
  fill.SetType(engine::ImageType::Filled);
  ui.giftImage = &fill;
  auto& ref = Widget(w, "RefCoin", c);
  ref.AddComponent<engine::Image>();
  ref.SetActive(false);
  ui.refCoins = ref.GetComponent<engine::RectTransform>();
  ui.targetCoin = Widget(w, "CoinIcon", c).GetComponent<engine::RectTransform>();
  ui.nextLevelButton = &Widget(w, "NextLevelButton", &ui.giftPanel->transform());
  // Hidden on its own, so activating the gift panel does not bring the button up with it.
  ui.nextLevelButton->SetActive(false);
  ui.noThanksButton = &Widget(w, "NoThanksButton", &ui.playerWinPanel->transform());
  ui.arrow = Widget(w, "Arrow", &ui.multiplierPanel->transform()).GetComponent<engine::RectTransform>();
  ui.toast = &Widget(w, "Toast", c);
  Widget(w, "Text", &ui.toast->transform()).AddComponent<engine::Text>();
  ui.toast->SetActive(false);
  // Stars are appended, so wiring the same manager twice would leave six of each colour.
  for (int i = 0; i < 3; ++i) {
    ui.blueStars.emplace_back(&Widget(w, "Blue", c).AddComponent<engine::Image>());
    ui.yellowStars.emplace_back(&Widget(w, "Yellow", c).AddComponent<engine::Image>());
  }
  w.CreateObject("Review").AddComponent<InAppReviewManager>();
}

}  // namespace ui_testing
