#pragma once
// The game screen: tap-to-play, play, the win panel, the game-over panel,
// next level and retry, the settings pause, and the three sound toggles.
#include <string>

#include "engine/core/Component.h"
#include "game/match/GameState.h"

namespace engine {
class Text;
class PrefStore;
}  // namespace engine

namespace Zandrel {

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

  static UIManager* Instance() { return instance_.get(); }

  // Called by the match.
  void OnGameStart(int playerScore, int enemyScore, int maxScore);
  void PlayerWin();
  void OnGameOver();
  void UpdateLevelText(int lvl);
  void UpdatePlayerCoins();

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

  void Awake() override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
  static void RegisterButtons();

 private:
  engine::Routine WaitToPlaying();
  engine::Routine PlayNowAfterStart();
  engine::Routine ShowWinPanel(int t);
  void ScaleAnimation(engine::Text& text, float scaleAmount, float duration);
  void ApplySetting(const char* key, engine::SceneObject* onFace, engine::SceneObject* offFace, bool& on);

  static inline engine::Ref<UIManager> instance_;
  bool duplicate_ = false;
  GameState previousState = GameState::Started;
  engine::PrefStore* prefs_ = nullptr;
};

}  // namespace Zandrel
