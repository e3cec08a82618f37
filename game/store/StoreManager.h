#pragma once
// The grid store: tabbed grids of ball skins (the ball's material and its
// trail colours), shirts (the body's second material) and add-ons worn on
// the head (0 is none). A tap on a tile buys it when it is not owned and
// puts it on at once; a price of 0 means owned.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {
class MeshRenderer;
class PrefStore;
}

namespace Zandrel {
class GameManager;
class SoundManager;
class UIManager;
}  // namespace engine

namespace Zandrel {

class StoreManager : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> buttons;
  std::vector<engine::Ref<engine::SceneObject>> skinGrids;
  std::vector<engine::Ref<engine::SceneObject>> ballSkins;
  std::vector<int> ballPrices;
  std::vector<engine::Ref<engine::SceneObject>> playerSkins;
  std::vector<int> playerSkinPrices;
  std::vector<engine::Ref<engine::SceneObject>> playerAddson;
  std::vector<int> playerAddonPrices;
  engine::Ref<engine::MeshRenderer> playerRenderer;      // a skinned body; its second material is the shirt
  // The body's sleeves are renderers of their own: their first material is the shirt too.
  std::vector<engine::Ref<engine::MeshRenderer>> playerSleeves;
  engine::Ref<engine::MeshRenderer> playerBallRenderer;  // its first material is the skin
  std::vector<engine::Ref<engine::SceneObject>> playerAddsonMaterials;
  std::vector<engine::MaterialHandle> ballMaterials;
  std::vector<engine::MaterialHandle> shirtMaterials;
  std::vector<engine::Ref<engine::SceneObject>> trailColor;
  engine::Ref<engine::SceneObject> lastOpenButton, lastOpenGrid;
  engine::Ref<engine::SceneObject> lastOpenBallSkin, lastOpenPlayerskin, lastOpenAddon;
  engine::Ref<engine::SceneObject> lastOpenAddonMaterial;
  int currPlayerSkin = 0, currBallSkin = 0, currPlayerAddon = 0;

  static StoreManager* Instance() { return instance_.get(); }

  void GridButton(int b);
  void BallSkinButton(int skin);
  void PlayerSkinButton(int skin);
  void AddonButton(int skin);
  void LoadResources();
  void LoadGamePref();
  void SaveStorePref();

  void Awake() override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
  static void RegisterButtons();

 private:
  // One row of the tile family: which lists, children, step and keys a kind uses.
  struct Family;
  static const Family kBalls, kShirts, kAddons;
  void TileButton(const Family& f, int skin);
  void LoadPrices(const Family& f);

  engine::SceneObject* GetChildObject(engine::SceneObject* fromObject, std::string_view withName);
  void UpdateSkinsPrices();
  void ChangeBallSkin(int skin);
  void ChangeTrail(int skin);
  void ChangePlayerSkin(int skin);
  void ChangePlayerAddon(int skin);
  void ChangeBallSkinAndTrail(int skin);
  void Show(engine::SceneObject* tile, std::string_view child, bool on);
  void CheckWiring();

  static inline engine::Ref<StoreManager> instance_;
  bool duplicate_ = false;
  engine::PrefStore* prefs_ = nullptr;
  // The scene's managers, checked at Start.
  GameManager* gm_ = nullptr;
  SoundManager* sm_ = nullptr;
  UIManager* ui_ = nullptr;
  engine::Ref<engine::SceneObject> trailHolder_;  // keeps the loaded trail objects out of sight
};

}  // namespace Zandrel
