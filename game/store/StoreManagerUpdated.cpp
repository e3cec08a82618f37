/*
 * Runs a store that shows one ball and one character at a time, with a row of dots marking the
 * position. Start checks the wiring, then builds the dots and ownership lists, applies the stored
 * choices and draws the display. The next and previous buttons move only the open index and the
 * display; buying records ownership, and closing the store applies what is open if it is owned.
 * The open index therefore serves both for browsing and as the choice to apply.
 */
#include "game/store/StoreManagerUpdated.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ContentError.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/widgets/ButtonBindings.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/audio/SoundManager.h"
#include "game/Wiring.h"
#include "game/match/GameManager.h"
#include "game/save/SavedKeys.h"
#include "game/GameTrace.h"
#include "game/ui/EssentialMethods.h"
#include "game/ui/UIManager.h"

using engine::SceneObject;

namespace Zandrel {

namespace {

// The dot itself stays visible; its first child is the highlight. A dot without children is left
// alone.
void ShowFirstChild(SceneObject& dot, bool on) {
  const auto& children = dot.transform().children();
  if (!children.empty()) children.front()->gameObject().SetActive(on);
}

void ShowPriceTag(engine::Text& label, bool owned, int price) {
  SceneObject& text = label.gameObject();
  // The label's parent is switched when there is one, so whatever surrounds the price disappears
  // with it. Without a parent the text object itself is hidden.
  SceneObject& tag = text.transform().parent() ? text.transform().parent()->gameObject() : text;
  tag.SetActive(!owned);
  if (!owned) label.SetText(std::to_string(price));
}

void MarkDot(std::vector<engine::Ref<SceneObject>>& dots, int open) {
  // All highlights are cleared first, so the caller need not remember which dot was marked before.
  for (auto& d : dots) ShowFirstChild(*d, false);
  ShowFirstChild(*dots[open], true);
}

}  // namespace

void StoreManagerUpdated::Fields(engine::FieldVisitor& v) {
  v("ballDotParent", ballDotParent);
  v("currBallPriceText", currBallPriceText);
  v("ballImage", ballImage);
  v("ballsSprites", ballsSprites);
  v("ballPrices", ballPrices);
  v("ballMaterials", ballMaterials);
  v("currOpenBall", currOpenBall);
  v("characterDotParent", characterDotParent);
  v("characterPriceText", characterPriceText);
  v("displayCharacters", displayCharacters);
  v("characters", characters);
  v("characterPrices", characterPrices);
  v("currOpencharacter", currOpencharacter);
  v("dotTemplate", dotTemplate);
}

void StoreManagerUpdated::RegisterButtons() {
  using engine::ButtonBindings;
  using S = StoreManagerUpdated;
  ButtonBindings::Register<S>("OnNextBall", &S::OnNextBall);
  ButtonBindings::Register<S>("OnPrevBall", &S::OnPrevBall);
  ButtonBindings::Register<S>("OnBuyBall", &S::OnBuyBall);
  ButtonBindings::Register<S>("OnNextCharacter", &S::OnNextCharacter);
  ButtonBindings::Register<S>("OnPrevCharacter", &S::OnPrevCharacter);
  ButtonBindings::Register<S>("OnBuyCharacter", &S::OnBuyCharacter);
  ButtonBindings::Register<S>("OnStoreClose", &S::OnStoreClose);
}

// Guards the indexing done elsewhere: sprites, prices and materials must match one to one, as must
// the two character lists and their prices. Empty lists are refused too, because the wrap-around
// in the buttons needs at least one item.
void StoreManagerUpdated::CheckWiring() {
  auto fail = [&](const std::string& what) {
    throw engine::ContentError(gameObject().Path() + ": StoreManagerUpdated." + what);
  };
  prefs_ = world().GetService<engine::PrefStore>();
  if (!prefs_) fail("needs the preference store");
  gm_ = &RequiredInstance<GameManager>(*this, "GameManager");
  sm_ = &RequiredInstance<SoundManager>(*this, "SoundManager");
  ui_ = &RequiredInstance<UIManager>(*this, "UIManager");
  if (!ballDotParent || !characterDotParent || !dotTemplate) fail("ballDotParent, characterDotParent, dotTemplate: not set");
  if (!currBallPriceText || !characterPriceText || !ballImage) fail("price labels and ballImage: not set");
  const size_t balls = ballsSprites.size(), chars = characters.size();
  if (balls == 0 || ballPrices.size() != balls || ballMaterials.size() != balls)
    fail("ballsSprites, ballPrices, ballMaterials: one of each per ball");
  if (chars == 0 || characterPrices.size() != chars || displayCharacters.size() != chars)
    fail("characters, characterPrices, displayCharacters: one of each per character");
  for (auto& m : ballMaterials)
    if (!m) fail("ballMaterials: a material is not set");
  for (auto* list : {&characters, &displayCharacters})
    for (auto& o : *list)
      if (!o) fail("characters: an object is not set");
}

void StoreManagerUpdated::Start() {
  CheckWiring();
  SetupBalls();
  SetupCharacters();
}

// Must run after CheckWiring, and builds one dot for each ball before SetBall marks one of them.
void StoreManagerUpdated::SetupBalls() {
  ballStatus.clear();
  ballDots.clear();
  for (size_t i = 0; i < ballsSprites.size(); ++i) {
    // The first ball is owned without a stored status; others need a stored 1. With 4 balls and
    // only ball 2 stored as bought, the list is true, false, true, false.
    ballStatus.push_back(i == 0 || prefs_->GetInt(keys::kBallStatus(static_cast<int>(i)), 0) == 1);
    SceneObject& dot = world().Instantiate(*dotTemplate, &ballDotParent->transform());
    // The copy is switched on explicitly, so the template may stay inactive in the scene.
    dot.SetActive(true);
    ballDots.emplace_back(&dot);
  }
  currOpenBall = keys::kCurrOpenBall.Read(*prefs_);
  // A stored index past a shortened list opens the first ball.
  if (currOpenBall < 0 || currOpenBall >= static_cast<int>(ballsSprites.size())) currOpenBall = 0;
  // Puts the stored ball on at once and writes the index back, which also replaces an out-of-range
  // value in the store with 0.
  UpdateBallSkin();
  SetBall();
}

void StoreManagerUpdated::SetupCharacters() {
  characterStatus.clear();
  characterDots.clear();
  for (size_t i = 0; i < characters.size(); ++i) {
    // Ownership follows the same rule as for balls: character 0 is free and the others need a
    // stored 1.
    characterStatus.push_back(i == 0 || prefs_->GetInt(keys::kCharacterStatus(static_cast<int>(i)), 0) == 1);
    SceneObject& dot = world().Instantiate(*dotTemplate, &characterDotParent->transform());
    dot.SetActive(true);
    characterDots.emplace_back(&dot);
  }
  currOpencharacter = keys::kCurrOpenCharacter.Read(*prefs_);
  if (currOpencharacter < 0 || currOpencharacter >= static_cast<int>(characters.size())) currOpencharacter = 0;
  UpdateCharcters();
  SetCharcter();
}

// Puts the open ball's material in the first slot and stores the index as the choice. It does not
// test ownership, so callers must do that first.
void StoreManagerUpdated::UpdateBallSkin() {
  SceneObject* ball = gm_->playerBall.get();
  // With no ball, or one without a mesh renderer, the material step is skipped but the choice
  // below is still stored.
  if (auto* r = ball ? ball->GetComponent<engine::MeshRenderer>() : nullptr) {
    auto materials = r->materials;
    if (materials.empty()) materials.resize(1);
    materials[0] = ballMaterials[currOpenBall];
    r->materials = materials;
  }
  keys::kCurrOpenBall.Write(*prefs_, currOpenBall);
}

void StoreManagerUpdated::UpdateCharcters() {
  // Hiding all of them first works whichever character was active, including the one the scene
  // started with.
  for (auto& c : characters) c->SetActive(false);
  characters[currOpencharacter]->SetActive(true);
  // The characters share the one playable body (GameManager.player), whose
  // looks they are; the body stays the player.
  keys::kCurrOpenCharacter.Write(*prefs_, currOpencharacter);
}

// Redraws the picture, price tag and dots for the open index; the ball in play keeps its material
// until UpdateBallSkin.
void StoreManagerUpdated::SetBall() {
  ballImage->SetSprite(ballsSprites[currOpenBall]);
  ShowPriceTag(*currBallPriceText, ballStatus[currOpenBall], ballPrices[currOpenBall]);
  MarkDot(ballDots, currOpenBall);
}

// Switches only the display copies; the characters in play change in UpdateCharcters.
void StoreManagerUpdated::SetCharcter() {
  for (auto& d : displayCharacters) d->SetActive(false);
  displayCharacters[currOpencharacter]->SetActive(true);
  ShowPriceTag(*characterPriceText, characterStatus[currOpencharacter], characterPrices[currOpencharacter]);
  MarkDot(characterDots, currOpencharacter);
}

void StoreManagerUpdated::OnNextBall() {
  // Wraps past the end: with 3 balls the index goes 0, 1, 2 and back to 0.
  if (++currOpenBall >= static_cast<int>(ballsSprites.size())) currOpenBall = 0;
  SetBall();
}

void StoreManagerUpdated::OnPrevBall() {
  // Stepping back from 0 opens the last ball, index 2 of 3.
  if (--currOpenBall < 0) currOpenBall = static_cast<int>(ballsSprites.size()) - 1;
  SetBall();
}

void StoreManagerUpdated::OnNextCharacter() {
  if (++currOpencharacter >= static_cast<int>(characters.size())) currOpencharacter = 0;
  SetCharcter();
}

void StoreManagerUpdated::OnPrevCharacter() {
  if (--currOpencharacter < 0) currOpencharacter = static_cast<int>(characters.size()) - 1;
  SetCharcter();
}

// Buys the open ball if it is not owned and the balance covers its price; a balance equal to the
// price is enough. Buying does not put the ball on: OnStoreClose does that if it is still the open
// one.
void StoreManagerUpdated::OnBuyBall() {
  if (!ballStatus[currOpenBall]) {
    const int price = ballPrices[currOpenBall];
    if (gm_->playerCoins < price) {
      ui_->ShowInsuffCoinPanel();
    } else {
      OnBuyCoinsDeduction(price);
      ballStatus[currOpenBall] = true;
      // The value must be 1, as SetupBalls accepts nothing else as owned.
      prefs_->SetInt(keys::kBallStatus(currOpenBall), 1);
      if (sm_->skinUnlockSound) sm_->skinUnlockSound->Play();
    }
  }
  // Redrawn after the status has changed, so the price tag disappears right after a purchase.
  SetBall();
}

// Follows the same steps as OnBuyBall, with the character's own status list and key.
void StoreManagerUpdated::OnBuyCharacter() {
  if (!characterStatus[currOpencharacter]) {
    const int price = characterPrices[currOpencharacter];
    if (gm_->playerCoins < price) {
      ui_->ShowInsuffCoinPanel();
    } else {
      OnBuyCoinsDeduction(price);
      characterStatus[currOpencharacter] = true;
      prefs_->SetInt(keys::kCharacterStatus(currOpencharacter), 1);
      if (sm_->skinUnlockSound) sm_->skinUnlockSound->Play();
    }
  }
  SetCharcter();
}

// Expects the caller to have checked the balance. With 250 coins and a price of 100, the label is
// given 250 and 150 to count between, while the balance becomes 150 and is stored in this same
// call.
void StoreManagerUpdated::OnBuyCoinsDeduction(int price) {
  const int from = gm_->playerCoins;
  StartRoutine(MyUtilities::EssentialMethods::TextCounter(*ui_->playerCurrCoinsText, from, from - price, 1));
  gm_->playerCoins = from - price;
  keys::kPlayerCoins.Write(*prefs_, gm_->playerCoins);
  GameTrace::Event(world(), "store: bought for " + std::to_string(price) + ", coins " + std::to_string(gm_->playerCoins));
}

// Ball and character are judged separately. One left open but not owned is not applied, so the
// item put on earlier and its stored index stay as they were.
void StoreManagerUpdated::OnStoreClose() {
  if (ballStatus[currOpenBall]) UpdateBallSkin();
  if (characterStatus[currOpencharacter]) UpdateCharcters();
}

}  // namespace Zandrel
