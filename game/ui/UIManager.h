#pragma once
// The game screen: tap-to-play, play, the win panel, the game-over panel,
// next level and retry, the settings pause, and the three sound toggles
// (UIManager.cpp); and its coin side: rewards, the gift bar, rewarded
// videos, coin flights and the coin label (UIManagerCoins.cpp).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/match/GameState.h"

namespace engine {
class Image;
class RectTransform;
class Text;
class PrefStore;
class Input;
}  // namespace engine

namespace Zandrel {

class GameManager;
class LevelManager;
class SoundManager;
struct IntKey;

class UIManager : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> tapToPlayPanel;
  engine::Ref<engine::SceneObject> playerWinPanel;
  engine::Ref<engine::SceneObject> settingsPanel;
  engine::Ref<engine::SceneObject> gameoverPanel;
  engine::Ref<engine::SceneObject> multiplierPanel;
  engine::Ref<engine::SceneObject> nextLevelButton;
  engine::Ref<engine::SceneObject> noThanksButton;
  engine::Ref<engine::SceneObject> soundOnButton, soundOffButton;
  engine::Ref<engine::SceneObject> musicOnButton, musicOffButton;
  engine::Ref<engine::SceneObject> vibOnButton, vibOffButton;
  engine::Ref<engine::Text> playerScoreText;
  engine::Ref<engine::Text> enemyScoreText;
  engine::Ref<engine::Text> enemyNameText;
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Text> playerCurrCoinsText;
  engine::Ref<engine::Text> onLevelCompleteCoinsText;
  engine::Ref<engine::Text> tapToplayText;
  engine::Ref<engine::SceneObject> soundsSettingsPanel;

  // The coin side.
  std::vector<engine::Ref<engine::Image>> blueStars;
  std::vector<engine::Ref<engine::Image>> yellowStars;
  engine::Ref<engine::SceneObject> insuffCoinsPanel;
  engine::Ref<engine::SceneObject> giftPanel;
  engine::Ref<engine::Image> giftImage;
  engine::Ref<engine::RectTransform> refCoins;
  engine::Ref<engine::RectTransform> targetCoin;
  engine::Ref<engine::SceneObject> shopButton;
  int multipliedCoins = 0;
  engine::Ref<engine::RectTransform> arrow;
  float speed = 1;
  engine::Ref<engine::SceneObject> toast;
  // Game seconds a toast stays up; a tenth of a second was gone before anyone could read it.
  float toastTime = 2;

  static UIManager* Instance() { return instance_.get(); }

  // Called by the match.
  void OnGameStart(int playerScore, int enemyScore, int maxScore);
  void PlayerWin();
  void OnGameOver();
  void UpdateLevelText(int lvl);

  // Bound to buttons.
  void TapToPlay();
  // The tap, without a finger: hides the tap-to-play screen and starts play.
  void PlayNow();
  void OnNextLevel();
  void TryAgain();
  void SoundOn();
  void SoundOff();
  void MusicOn();
  void MusicOff();
  void VibrationOn();
  void VibrationOff();
  void OpenAndCloseSoundSetting(bool state);
  void OpenSettings();
  void CloseSettings();
  // Ends the program (the settings panel's Quit button).
  void Quit();
  // Escape: opens the settings panel, or closes it when it is open.
  void ToggleSettings();
  void RattingStar(int ratting);

  // The coin side: grants, videos, the gift, the coin label.
  void UpdatePlayerCoins();
  void ShowInsuffCoinPanel();
  void GrantCoinsToPlayer();
  void GrantMultipliedCoins();
  void onWatchVideo(const std::string& coinType);
  void RewardCoinsOnAd(int coins);
  void GiftAward();
  // The grid store's count-down, started on the store's own object.
  engine::Routine CoinsDecrement(int coins);
  bool giftAwarded() const { return giftAwared; }
  static int reviewStepsThisRun() { return askedReviewCap; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;
  static void RegisterButtons();

 private:
  engine::Routine WaitToPlaying();
  engine::Routine PlayNowAfterStart();
  engine::Routine ShowWinPanel(int t);
  void ScaleAnimation(engine::Text& text, float scaleAmount, float duration);
  void ApplySetting(const IntKey& key, engine::SceneObject* onFace, engine::SceneObject* offFace, bool& on);
  // The other managers, required: a scene without one fails naming it.
  GameManager& gm() const;
  LevelManager& lm() const;
  SoundManager& sm() const;

  // The coin side.
  void LoadPref();
  void StartArrowSweep();
  void videoCallback(bool isCompleted);
  void StartCoinFlight(int count, bool vibrate);
  engine::Routine CoinsAnimationIncrement(int coinsIncrement);
  engine::Routine CoinsIncrement(int coinsToBeGranted);
  engine::Routine ShowGiftPanel(float time);
  engine::Routine WaitAndFillGift(float t);
  engine::Routine GiftImageFill(float amount);
  engine::Routine HideFlightSource(double after);
  engine::Routine ShowAndHidePanel(engine::Ref<engine::SceneObject> panel, float time);
  engine::Routine showToast(std::string message);
  void CheckCoinWiring() const;

  static inline engine::Ref<UIManager> instance_;
  static inline int askedReviewCap = 0;
  bool duplicate_ = false;
  GameState previousState = GameState::Started;
  bool giftAwared = false;
  std::string granterCoinType;
  int videoSubscription_ = 0;  // the rewardUserNow subscription of videoCallback; 0 for none
  double flightSourceUntil_ = 0;
  int toastsShown_ = 0;
  engine::PrefStore* prefs_ = nullptr;
  engine::Input* input_ = nullptr;  // asked every frame: kept, not looked up
};

}  // namespace Zandrel
