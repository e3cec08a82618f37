/*
 * Runs three kinds of store item through one shared path, with a Family record telling that path
 * which lists, child names, keys and apply step to use. Awake claims the single instance, loads
 * the assets and reads the stored prices and choices; Start then checks the scene's wiring, marks
 * the chosen tiles and applies them. A tap goes through TileButton, which charges for the item if
 * needed, moves the mark, applies the item and stores the result. The price lists double as the
 * ownership record, so prices, tiles and assets must stay matched by index.
 */
#include "game/store/StoreManager.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/ContentError.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/widgets/ButtonBindings.h"
#include "engine/widgets/Text.h"
#include "game/GameTrace.h"
#include "game/SingleInstance.h"
#include "game/Wiring.h"
#include "game/audio/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/save/SavedKeys.h"
#include "game/ui/UIManager.h"

using engine::SceneObject;

namespace Zandrel {

// Describes one kind of item through pointers to members, so the shared code reaches the right
// list with this->*f.prices: for kBalls that is ballPrices, for kShirts playerSkinPrices. A new
// kind needs its own record and a place in each loop that lists the three.
struct StoreManager::Family {
  std::vector<int> StoreManager::*prices;
  std::vector<engine::Ref<SceneObject>> StoreManager::*tiles;
  const char* locked;
  const char* unlocked;
  void (StoreManager::*apply)(int);
  engine::Ref<SceneObject> StoreManager::*marked;
  int StoreManager::*index;
  IntKey indexKey;
  KeyFamily priceKey;
};

const StoreManager::Family StoreManager::kBalls{
    &StoreManager::ballPrices,   &StoreManager::ballSkins,        "LockedBall",  "UnlockedBall",
    &StoreManager::ChangeBallSkinAndTrail, &StoreManager::lastOpenBallSkin, &StoreManager::currBallSkin,
    keys::kCurrBallSkin,         keys::kBallPrices};
const StoreManager::Family StoreManager::kShirts{
    &StoreManager::playerSkinPrices, &StoreManager::playerSkins,     "LockedShirt", "UnlockedShirt",
    &StoreManager::ChangePlayerSkin, &StoreManager::lastOpenPlayerskin, &StoreManager::currPlayerSkin,
    keys::kCurrPlayerSkin,           keys::kPlayerSkinPrices};
const StoreManager::Family StoreManager::kAddons{
    &StoreManager::playerAddonPrices, &StoreManager::playerAddson,   "LockedAddon", "UnlockedAddon",
    &StoreManager::ChangePlayerAddon, &StoreManager::lastOpenAddon,  &StoreManager::currPlayerAddon,
    keys::kCurrPlayerAddon,           keys::kPlayerAddonPrices};

// Only what the scene supplies is listed. The material and trail lists come from LoadResources,
// and the lastOpen references and current indices are set at run time.
void StoreManager::Fields(engine::FieldVisitor& v) {
  v("buttons", buttons);
  v("skinGrids", skinGrids);
  v("ballSkins", ballSkins);
  v("ballPrices", ballPrices);
  v("playerSkins", playerSkins);
  v("playerSkinPrices", playerSkinPrices);
  v("playerAddson", playerAddson);
  v("playerAddonPrices", playerAddonPrices);
  v("playerRenderer", playerRenderer);
  v("playerSleeves", playerSleeves);
  v("playerBallRenderer", playerBallRenderer);
  v("playerAddsonMaterials", playerAddsonMaterials);
}

void StoreManager::RegisterButtons() {
  using engine::ButtonBindings;
  // The names are plain strings, so renaming a method does not change the name its button is bound
  // by.
  ButtonBindings::Register<StoreManager>("GridButton", &StoreManager::GridButton);
  ButtonBindings::Register<StoreManager>("BallSkinButton", &StoreManager::BallSkinButton);
  ButtonBindings::Register<StoreManager>("PlayerSkinButton", &StoreManager::PlayerSkinButton);
  ButtonBindings::Register<StoreManager>("AddonButton", &StoreManager::AddonButton);
  ButtonBindings::Register<StoreManager>("SaveStorePref", &StoreManager::SaveStorePref);
}

void StoreManager::Awake() {
  if (!ClaimInstance(instance_, *this)) {
    // Start tests this flag and returns, because a duplicate has loaded nothing and has no
    // preference store.
    duplicate_ = true;
    return;
  }
  prefs_ = world().GetService<engine::PrefStore>();
  if (!prefs_) throw engine::ContentError(gameObject().Path() + ": StoreManager needs the preference store");
  LoadResources();
  LoadGamePref();
}

void StoreManager::LoadResources() {
  ballMaterials = engine::Resources::LoadAssets<engine::Material>("BallMaterials");
  shirtMaterials = engine::Resources::LoadAssets<engine::Material>("ShirtMaterials");
  // The trail objects are copies kept under an inactive holder: only their gradients are used.
  if (!trailHolder_) {
    // The holder is switched off before the copies are made under it, so no trail object becomes
    // active in the scene. A repeated call reuses the holder.
    SceneObject& holder = world().CreateObject("TrailColor", &gameObject().transform());
    holder.SetActive(false);
    trailHolder_ = &holder;
  }
  trailColor.clear();
  for (auto& t : engine::Resources::LoadAll("TrailColor"))
    trailColor.emplace_back(&world().Instantiate(*t, &trailHolder_->transform()));
}

void StoreManager::LoadPrices(const Family& f) {
  std::vector<int>& prices = this->*f.prices;
  auto& tiles = this->*f.tiles;
  for (size_t i = 0; i < prices.size(); ++i) {
    // A stored price wins over the scene's, which serves only as the default. Once a price has
    // been stored, changing it in the scene has no effect on that player.
    prices[i] = prefs_->GetInt(f.priceKey(static_cast<int>(i)), prices[i]);
    // This runs in Awake, before CheckWiring has compared the list sizes, so the tile index needs
    // its own bound.
    if (prices[i] == 0 && i < tiles.size()) {
      Show(tiles[i].get(), f.locked, false);
      Show(tiles[i].get(), f.unlocked, true);
    }
  }
}

// The indices are taken as stored; CheckWiring brings them into range before Start uses them.
void StoreManager::LoadGamePref() {
  currPlayerSkin = keys::kCurrPlayerSkin.Read(*prefs_);
  currBallSkin = keys::kCurrBallSkin.Read(*prefs_);
  currPlayerAddon = keys::kCurrPlayerAddon.Read(*prefs_);
  LoadPrices(kBalls);
  LoadPrices(kShirts);
  LoadPrices(kAddons);
}

// Stops with a ContentError naming the field when the scene or the loaded assets do not fit
// together. The other methods index tiles, materials and grids without further tests and rely on
// this having passed.
void StoreManager::CheckWiring() {
  auto fail = [&](const std::string& what) {
    throw engine::ContentError(gameObject().Path() + ": StoreManager." + what);
  };
  if (buttons.empty() || buttons.size() != skinGrids.size()) fail("buttons and skinGrids: one grid per tab button");
  gm_ = &RequiredInstance<GameManager>(*this, "GameManager");
  sm_ = &RequiredInstance<SoundManager>(*this, "SoundManager");
  ui_ = &RequiredInstance<UIManager>(*this, "UIManager");
  if (!playerRenderer) fail("playerRenderer: not set");
  for (auto& sleeve : playerSleeves)
    if (!sleeve) fail("playerSleeves: a renderer is not set");
  if (!playerBallRenderer) fail("playerBallRenderer: not set");
  struct Row {
    const Family& f;
    size_t assets;
    const char* what;
  };
  // A ball needs both a material and a trail, so the shorter list decides: 8 materials and 6
  // trails serve 6 balls. Add-ons get one extra because item 0 wears nothing: 5 objects serve 6
  // prices.
  for (const Row& r : {Row{kBalls, std::min(ballMaterials.size(), trailColor.size()), "ball skins (BallMaterials, TrailColor)"},
                       Row{kShirts, shirtMaterials.size(), "shirts (ShirtMaterials)"},
                       Row{kAddons, playerAddsonMaterials.size() + 1, "add-ons (playerAddsonMaterials and none)"}}) {
    const size_t n = (this->*r.f.prices).size();
    if (n == 0 || (this->*r.f.tiles).size() != n || r.assets < n)
      fail(std::string(r.f.priceKey.prefix) + ": " + std::to_string(n) + " prices need as many tiles and " + r.what);
    for (auto& tile : this->*r.f.tiles)
      if (!tile) fail(std::string(r.f.priceKey.prefix) + ": a tile is not set");
  }
  // A stored index past a shortened list falls back to the first item.
  for (const Family* f : {&kBalls, &kShirts, &kAddons}) {
    int& index = this->*f->index;
    // With 5 prices a stored index of 7 becomes 0, and so does a negative one.
    if (index < 0 || index >= static_cast<int>((this->*f->prices).size())) index = 0;
  }
}

void StoreManager::Start() {
  if (duplicate_) return;
  CheckWiring();
  // 1. Tab 0.
  Show(buttons[0].get(), "Selected", true);
  Show(buttons[0].get(), "NotSelected", false);
  lastOpenButton = buttons[0];
  skinGrids[0]->SetActive(true);
  lastOpenGrid = skinGrids[0];
  // 2-4. The chosen items, marked and applied.
  for (const Family* f : {&kBalls, &kShirts, &kAddons}) {
    // CheckWiring has put the index in range and matched the tiles to the prices, so both lookups
    // hold.
    const int index = this->*f->index;
    SceneObject* tile = (this->*f->tiles)[index].get();
    Show(tile, "Selected", true);
    // TileButton clears the mark on this tile when another is chosen.
    this->*f->marked = tile;
    (this->*f->apply)(index);
  }
  // 5. Price labels, written only here.
  UpdateSkinsPrices();
}

void StoreManager::GridButton(int b) {
  if (b < 0 || b >= static_cast<int>(skinGrids.size())) return;
  // The old grid is hidden before the new one is shown, so tapping the tab that is already open
  // leaves its grid visible.
  if (lastOpenGrid) lastOpenGrid->SetActive(false);
  skinGrids[b]->SetActive(true);
  Show(lastOpenButton.get(), "Selected", false);
  Show(lastOpenButton.get(), "NotSelected", true);
  Show(buttons[b].get(), "Selected", true);
  Show(buttons[b].get(), "NotSelected", false);
  lastOpenButton = buttons[b];
  lastOpenGrid = skinGrids[b];
}

void StoreManager::BallSkinButton(int skin) { TileButton(kBalls, skin); }
void StoreManager::PlayerSkinButton(int skin) { TileButton(kShirts, skin); }
void StoreManager::AddonButton(int skin) { TileButton(kAddons, skin); }

// Handles a tap for all three kinds. An unowned item is paid for and unlocked first; then an owned
// or newly bought one is marked, applied and stored. With 120 coins, a tile priced 100 is bought
// and its price becomes 0, so the next tap skips the purchase; a tile priced 150 opens the panel
// and changes nothing else.
void StoreManager::TileButton(const Family& f, int skin) {
  std::vector<int>& prices = this->*f.prices;
  if (skin < 0 || skin >= static_cast<int>(prices.size())) return;
  // Runs before the comparison because a negative balance would turn away even an owned item,
  // whose price is 0.
  gm_->CoinsNegativeCheck();
  if (gm_->playerCoins < prices[skin]) {
    ui_->ShowInsuffCoinPanel();
    return;
  }
  SceneObject* tile = (this->*f.tiles)[skin].get();
  if (prices[skin] != 0) {
    StartRoutine(ui_->CoinsDecrement(prices[skin]));
    GameTrace::Event(world(), "store: bought for " + std::to_string(prices[skin]) + ", coins " +
                                  std::to_string(gm_->playerCoins));
    // Set to 0 only after the charge and the trace have read the price. The write at the end of
    // the method makes the ownership last.
    prices[skin] = 0;
    Show(tile, f.locked, false);
    Show(tile, f.unlocked, true);
    if (sm_->skinUnlockSound) sm_->skinUnlockSound->Play();
    gm_->Vibrate();
  }
  engine::Ref<SceneObject>& marked = this->*f.marked;
  // Clearing before setting keeps the mark when the tapped tile is the one already marked.
  Show(marked.get(), "Selected", false);
  Show(tile, "Selected", true);
  marked = tile;
  (this->*f.apply)(skin);
  ui_->UpdatePlayerCoins();
  this->*f.index = skin;
  f.indexKey.Write(*prefs_, skin);
  prefs_->SetInt(f.priceKey(skin), prices[skin]);
}

// Searches depth first, starting with the object itself, and returns the first match, or null when
// the object is null or nothing matches.
SceneObject* StoreManager::GetChildObject(SceneObject* fromObject, std::string_view withName) {
  if (!fromObject) return nullptr;
  if (fromObject->name() == withName) return fromObject;
  for (engine::Transform* child : fromObject->transform().children())
    if (SceneObject* found = GetChildObject(&child->gameObject(), withName)) return found;
  return nullptr;
}

// A null tile or a child that is not there is passed over, so a tile may lack some of its state
// objects.
void StoreManager::Show(SceneObject* tile, std::string_view child, bool on) {
  if (SceneObject* o = GetChildObject(tile, child)) o->SetActive(on);
}

// Relies on CheckWiring having made each tile list as long as its price list. Owned items get the
// text 0.
void StoreManager::UpdateSkinsPrices() {
  for (const Family* f : {&kBalls, &kShirts, &kAddons}) {
    auto& tiles = this->*f->tiles;
    for (size_t i = 0; i < tiles.size(); ++i)
      if (SceneObject* label = GetChildObject(tiles[i].get(), "CoinsText"))
        if (auto* text = label->GetComponent<engine::Text>()) text->SetText(std::to_string((this->*f->prices)[i]));
  }
}

void StoreManager::ChangeBallSkin(int skin) {
  auto materials = playerBallRenderer->materials;
  // A renderer without materials gets one slot; otherwise only the first is replaced and the rest
  // are kept.
  if (materials.empty()) materials.resize(1);
  materials[0] = ballMaterials[skin];
  playerBallRenderer->materials = materials;
}

// The index that picks the ball's material also picks its trail, so the BallMaterials and
// TrailColor assets must load in matching order. If either side lacks a TrailRenderer, the current
// gradient stays.
void StoreManager::ChangeTrail(int skin) {
  auto* from = trailColor[skin]->GetComponent<engine::TrailRenderer>();
  auto* to = playerBallRenderer->gameObject().GetComponent<engine::TrailRenderer>();
  if (from && to) to->colorGradient = from->colorGradient;
}

void StoreManager::ChangeBallSkinAndTrail(int skin) {
  ChangeBallSkin(skin);
  ChangeTrail(skin);
}

void StoreManager::ChangePlayerSkin(int skin) {
  auto materials = playerRenderer->materials;
  // The shirt goes in slot 1, so a shorter list is filled up first: one material A becomes A, A
  // and then A, shirt. An empty list leaves slot 0 null.
  if (materials.size() < 2) materials.resize(2, materials.empty() ? nullptr : materials[0]);
  materials[1] = shirtMaterials[skin];
  playerRenderer->materials = materials;
  for (auto& sleeve : playerSleeves) {
    if (sleeve->materials.empty()) sleeve->materials.resize(1);
    sleeve->materials[0] = shirtMaterials[skin];
  }
}

// Item 0 means none, so item n wears object n - 1: index 3 shows element 2. Choosing 0 hides the
// whole list, which also covers an object the scene left active.
void StoreManager::ChangePlayerAddon(int skin) {
  if (lastOpenAddonMaterial) lastOpenAddonMaterial->SetActive(false);
  if (skin == 0) {
    for (auto& a : playerAddsonMaterials)
      if (a) a->SetActive(false);
    lastOpenAddonMaterial = nullptr;
    return;
  }
  SceneObject* worn = playerAddsonMaterials[skin - 1].get();
  worn->SetActive(true);
  lastOpenAddonMaterial = worn;
}

// Stores the balance, the three choices and the full price lists, including prices of items not
// bought. Needs Start to have run, since gm_ is set there.
void StoreManager::SaveStorePref() {
  gm_->CoinsNegativeCheck();
  keys::kPlayerCoins.Write(*prefs_, gm_->playerCoins);
  keys::kCurrPlayerSkin.Write(*prefs_, currPlayerSkin);
  keys::kCurrBallSkin.Write(*prefs_, currBallSkin);
  keys::kCurrPlayerAddon.Write(*prefs_, currPlayerAddon);
  for (const Family* f : {&kBalls, &kShirts, &kAddons}) {
    auto& prices = this->*f->prices;
    for (size_t i = 0; i < prices.size(); ++i) prefs_->SetInt(f->priceKey(static_cast<int>(i)), prices[i]);
  }
}

}  // namespace Zandrel
