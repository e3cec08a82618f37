#pragma once
// The carousel store: balls and characters, one item on screen at a time,
// paged with next and previous, a row of page dots showing which is open.
// Buying spends coins; closing the store puts the open ball and character
// into play when they are owned. Ball 0 and character 0 are always owned.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "game/save/Singleton.h"

namespace engine {
class Text;
class Image;
class Transform;
class PrefStore;
}  // namespace engine

namespace Zandrel {

class GameManager;
class SoundManager;
class UIManager;

class StoreManagerUpdated : public MyUtilities::Singleton<StoreManagerUpdated> {
 public:
  void OnNextBall();
  void OnPrevBall();
  void OnBuyBall();
  void OnNextCharacter();
  void OnPrevCharacter();
  void OnBuyCharacter();
  void OnStoreClose();

  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
  static void RegisterButtons();

  // Read-only views for the interface and tests.
  int openBall() const { return currOpenBall; }
  int openCharacter() const { return currOpencharacter; }
  bool ballOwned(int i) const { return ballStatus.at(i); }
  bool characterOwned(int i) const { return characterStatus.at(i); }

 private:
  void SetupBalls();
  void SetupCharacters();
  void SetBall();
  void SetCharcter();
  void UpdateBallSkin();
  void UpdateCharcters();
  void OnBuyCoinsDeduction(int price);
  void CheckWiring();

  // Ball
  engine::Ref<engine::SceneObject> ballDotParent;  // its transform parents the dots
  engine::Ref<engine::Text> currBallPriceText;
  engine::Ref<engine::Image> ballImage;
  std::vector<std::string> ballsSprites;
  std::vector<int> ballPrices;
  std::vector<engine::MaterialHandle> ballMaterials;
  int currOpenBall = 0;
  std::vector<bool> ballStatus;
  std::vector<engine::Ref<engine::SceneObject>> ballDots;
  // Characters
  engine::Ref<engine::SceneObject> characterDotParent;
  engine::Ref<engine::Text> characterPriceText;
  std::vector<engine::Ref<engine::SceneObject>> displayCharacters;
  std::vector<engine::Ref<engine::SceneObject>> characters;
  std::vector<int> characterPrices;
  int currOpencharacter = 0;
  std::vector<bool> characterStatus;
  std::vector<engine::Ref<engine::SceneObject>> characterDots;
  // Other
  engine::Ref<engine::SceneObject> dotTemplate;

  engine::PrefStore* prefs_ = nullptr;
  // The scene's managers, checked at Start.
  GameManager* gm_ = nullptr;
  SoundManager* sm_ = nullptr;
  UIManager* ui_ = nullptr;
};

}  // namespace Zandrel
