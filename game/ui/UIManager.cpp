/*
 * Switches the interface's panels and labels, and passes button presses on to the game, level and
 * sound managers. Awake claims the single instance and fetches the preferences, which Start then
 * needs to apply the saved sound, music and vibration settings. After that the flow is event
 * driven: a tap leads to Playing after a delay, a win opens its panel from a routine, and
 * OnNextLevel or TryAgain goes back to the tap-to-play panel. Unset panels are skipped, whereas
 * the managers are required and looked up at each use.
 */
#include "game/ui/UIManager.h"

#include <algorithm>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/Analytics.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/ButtonBindings.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "game/GameTrace.h"
#include "game/audio/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/services/InAppReviewManager.h"

#include "game/SingleInstance.h"
#include "game/Wiring.h"
#include "game/save/SavedKeys.h"

using namespace engine;

namespace Zandrel {

namespace {
void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}
std::string ScoreText(int score, int max) { return std::to_string(score) + "/" + std::to_string(max); }

// Whether FindObjectOfType would find an InAppReviewManager. Looked for from
// the newest component back: it comes near the end of the scene, and the
// walk from the front reads every object of the scene on the way.
bool HasReviewManager(const World& world) {
  const std::vector<Component*>& all = world.Components();
  // Null entries in the list are passed over, and an inactive, disabled or destroyed review
  // manager does not count as found.
  return std::any_of(all.rbegin(), all.rend(), [](const Component* c) {
    return c && c->isActiveAndEnabled() && !c->gameObject().destroyed() &&
           dynamic_cast<const InAppReviewManager*>(c) != nullptr;
  });
}
}  // namespace

void UIManager::Fields(FieldVisitor& v) {
  v("tapToPlayPanel", tapToPlayPanel);
  v("playerWinPanel", playerWinPanel);
  v("settingsPanel", settingsPanel);
  v("gameoverPanel", gameoverPanel);
  v("multiplierPanel", multiplierPanel);
  v("nextLevelButton", nextLevelButton);
  v("noThanksButton", noThanksButton);
  v("soundOnButton", soundOnButton);
  v("soundOffButton", soundOffButton);
  v("musicOnButton", musicOnButton);
  v("musicOffButton", musicOffButton);
  v("vibOnButton", vibOnButton);
  v("vibOffButton", vibOffButton);
  v("playerScoreText", playerScoreText);
  v("enemyScoreText", enemyScoreText);
  v("enemyNameText", enemyNameText);
  v("levelText", levelText);
  v("playerCurrCoinsText", playerCurrCoinsText);
  v("onLevelCompleteCoinsText", onLevelCompleteCoinsText);
  v("tapToplayText", tapToplayText);
  v("soundsSettingsPanel", soundsSettingsPanel);
  v("blueStars", blueStars);
  v("yellowStars", yellowStars);
  v("insuffCoinsPanel", insuffCoinsPanel);
  v("giftPanel", giftPanel);
  v("giftImage", giftImage);
  v("refCoins", refCoins);
  v("targetCoin", targetCoin);
  v("shopButton", shopButton);
  v("multipliedCoins", multipliedCoins);
  v("arrow", arrow);
  v("speed", speed);
  v("toast", toast);
  v("toastTime", toastTime);
}

void UIManager::RegisterButtons() {
  // The string is independent of the method pointer, so renaming a method does not change the name
  // its button is bound by.
  ButtonBindings::Register<UIManager>("TapToPlay", &UIManager::TapToPlay);
  ButtonBindings::Register<UIManager>("OnNextLevel", &UIManager::OnNextLevel);
  ButtonBindings::Register<UIManager>("TryAgain", &UIManager::TryAgain);
  ButtonBindings::Register<UIManager>("SoundOn", &UIManager::SoundOn);
  ButtonBindings::Register<UIManager>("SoundOff", &UIManager::SoundOff);
  ButtonBindings::Register<UIManager>("MusicOn", &UIManager::MusicOn);
  ButtonBindings::Register<UIManager>("MusicOff", &UIManager::MusicOff);
  ButtonBindings::Register<UIManager>("VibrationOn", &UIManager::VibrationOn);
  ButtonBindings::Register<UIManager>("VibrationOff", &UIManager::VibrationOff);
  ButtonBindings::Register<UIManager>("OpenAndCloseSoundSetting", &UIManager::OpenAndCloseSoundSetting);
  ButtonBindings::Register<UIManager>("OpenSettings", &UIManager::OpenSettings);
  ButtonBindings::Register<UIManager>("CloseSettings", &UIManager::CloseSettings);
  ButtonBindings::Register<UIManager>("Quit", &UIManager::Quit);
  ButtonBindings::Register<UIManager>("RattingStar", &UIManager::RattingStar);
  ButtonBindings::Register<UIManager>("GrantCoinsToPlayer", &UIManager::GrantCoinsToPlayer);
  ButtonBindings::Register<UIManager>("onWatchVideo", &UIManager::onWatchVideo);
  ButtonBindings::Register<UIManager>("RewardCoinsOnAd", &UIManager::RewardCoinsOnAd);
  ButtonBindings::Register<UIManager>("ShowInsuffCoinPanel", &UIManager::ShowInsuffCoinPanel);
  ButtonBindings::Register<UIManager>("UpdatePlayerCoins", &UIManager::UpdatePlayerCoins);
}

void UIManager::Awake() {
  input_ = world().GetService<Input>();
  // A duplicate leaves before the preferences are fetched; the flag makes its Start return at
  // once, so it never applies settings through them.
  if (!ClaimInstance(instance_, *this)) {
    duplicate_ = true;
    return;
  }
  prefs_ = &RequiredService<PrefStore>(*this, "PrefStore");
  LoadPref();
}

GameManager& UIManager::gm() const { return RequiredInstance<GameManager>(*this, "GameManager"); }
LevelManager& UIManager::lm() const { return RequiredInstance<LevelManager>(*this, "LevelManager"); }
SoundManager& UIManager::sm() const { return RequiredInstance<SoundManager>(*this, "SoundManager"); }

void UIManager::Start() {
  if (duplicate_) return;
  CheckCoinWiring();
  if (!HasReviewManager(world()))
    throw ContentError(gameObject().Path() + ": UIManager: the scene needs an InAppReviewManager");
  // The results are dropped: these two calls are here for the lookup itself, so that a missing
  // manager shows up at Start and not at a later button press.
  gm();
  lm();
  if (tapToplayText) ScaleAnimation(*tapToplayText, 1.12f, 2);
  StartArrowSweep();
  // ApplySetting overwrites this for each of the three settings, so each pair of calls below must
  // directly follow its own ApplySetting.
  bool on = false;
  ApplySetting(keys::kSound, soundOnButton.get(), soundOffButton.get(), on);
  // The sound manager gets the same request twice, here and again through SoundOn or SoundOff,
  // which also store the value just read. Music follows the same pattern, so these calls have to
  // bear repeating.
  on ? sm().SoundOn() : sm().SoundOff();
  on ? SoundOn() : SoundOff();
  ApplySetting(keys::kMusic, musicOnButton.get(), musicOffButton.get(), on);
  on ? sm().PlayerBGM() : sm().StopBGM();
  on ? MusicOn() : MusicOff();
  ApplySetting(keys::kHaptic, vibOnButton.get(), vibOffButton.get(), on);
  on ? VibrationOn() : VibrationOff();
}

void UIManager::ApplySetting(const IntKey& key, SceneObject* onFace, SceneObject* offFace, bool& on) {
  // The two faces are always set to opposite states, so one button of the pair shows at a time;
  // either pointer may be null.
  on = key.On(*prefs_);
  if (onFace) onFace->SetActive(on);
  if (offFace) offFace->SetActive(!on);
}

void UIManager::ScaleAnimation(Text& text, float scaleAmount, float duration) {
  // The target is relative to the scale at the time of the call: 1 swells to 1.12 and returns,
  // without end. A second call during the pulse would take the swollen scale as its base.
  if (auto* tweens = world().GetService<Tweens>())
    tweens->Scale(text.transform(), text.transform().localScale() * scaleAmount, duration)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
}

void UIManager::OnGameStart(int playerScore, int enemyScore, int maxScore) {
  Show(soundOnButton, true);
  Show(soundOffButton, false);
  Show(musicOnButton, true);
  Show(musicOffButton, false);
  Show(vibOnButton, true);
  Show(vibOffButton, false);
  Show(tapToPlayPanel, true);
  Show(settingsPanel, false);
  Show(gameoverPanel, false);
  Show(playerWinPanel, false);
  if (playerScoreText) playerScoreText->SetText(ScoreText(playerScore, maxScore));
  if (enemyScoreText) enemyScoreText->SetText(ScoreText(enemyScore, maxScore));
  UpdatePlayerCoins();
}

void UIManager::UpdateLevelText(int lvl) {
  if (levelText) levelText->SetText("Level " + std::to_string(lvl));
}

// Unlike PlayNowAfterStart, this route does not hide the tap-to-play panel itself.
void UIManager::TapToPlay() { StartRoutine(WaitToPlaying()); }

void UIManager::PlayNow() { StartRoutine(PlayNowAfterStart()); }

Routine UIManager::PlayNowAfterStart() {
  // Called before the first frame, the match's start would show the
  // tap-to-play screen again (and its button would take every touch).
  if (!started()) co_await NextFrame{};
  Show(tapToPlayPanel, false);
  // Awaiting the inner routine adds its one second wait after the panel is hidden.
  co_await WaitToPlaying();
}

Routine UIManager::WaitToPlaying() {
  co_await WaitSeconds{1};
  gm().SetState(GameState::Playing);
}

void UIManager::PlayerWin() {
  // The panel opens 5 seconds later, while the lines below run now, so its buttons and coin text
  // are in place before it is seen.
  StartRoutine(ShowWinPanel(5));
  Show(noThanksButton, true);
  Show(multiplierPanel, true);
  const int level = lm().level;
  // Read before OnNextLevel raises the level: finishing level 3 shows 210.
  if (onLevelCompleteCoinsText) onLevelCompleteCoinsText->SetText(std::to_string(level * 70));
  if (auto* analytics = world().GetService<Analytics>()) analytics->ProgressionComplete(std::to_string(level));
}

Routine UIManager::ShowWinPanel(int t) {
  co_await WaitSeconds{static_cast<double>(t)};
  Show(playerWinPanel, true);
  // Without a tween service the panel simply appears at the scale it already has. With one, the
  // small scale must be set before the tween is made, or there would be no growth to see.
  if (auto* tweens = world().GetService<Tweens>(); tweens && playerWinPanel) {
    // The panel pops in: from small, overshooting a little, to its size.
    playerWinPanel->transform().SetLocalScale(vec3(0.4f));
    tweens->Scale(playerWinPanel->transform(), vec3(1.f), 0.35).SetEase(Ease::OutBack);
  }
  if (sm().levelCompleteSound) sm().levelCompleteSound->Play();
  gm().Vibrate();
  gm().WinConfettiEffect();
  gm().LoadStartedTransform();
  GameTrace::Event(world(), "win panel");
}

void UIManager::OnGameOver() {
  Show(tapToPlayPanel, false);
  Show(gameoverPanel, true);
  GameTrace::Event(world(), "game over panel");
}

void UIManager::OnNextLevel() {
  Show(playerWinPanel, false);
  Show(giftPanel, false);
  Show(tapToPlayPanel, true);
  if (playerScoreText && enemyScoreText) gm().NextLevel(*playerScoreText, *enemyScoreText);
  // The level goes up after the match has been told to move on and before LoadLevel, so the load
  // and the analytics event below both come after the new number is in place.
  ++lm().level;
  lm().LoadLevel();
  // After a reset the next call counts to 1 and the one after that to 2, which asks and resets
  // again. Retries count too, since TryAgain comes through here.
  if (++askedReviewCap % 2 == 0) {
    // Relies on the check in Start, which throws when the scene has no review manager.
    InAppReviewManager::Instance()->AskForReview();
    askedReviewCap = 0;
  }
  if (auto* analytics = world().GetService<Analytics>()) analytics->ProgressionStart(std::to_string(lm().level));
}

void UIManager::TryAgain() {
  gm().LoadStartedTransform();
  // Cancels the increment in OnNextLevel, so the same level is loaded again: 4 drops to 3 and
  // comes back to 4. The event below is sent after that and reads "TryAgain4".
  --lm().level;
  OnNextLevel();
  gm().ResetScore();
  if (auto* analytics = world().GetService<Analytics>()) analytics->DesignEvent("TryAgain" + std::to_string(lm().level));
}

void UIManager::SoundOn() {
  // The setting handlers store 1 or 0 and leave the button faces alone; the faces are set in
  // ApplySetting and OnGameStart.
  keys::kSound.Write(*prefs_, 1);
  sm().SoundOn();
}

void UIManager::SoundOff() {
  keys::kSound.Write(*prefs_, 0);
  sm().SoundOff();
}

void UIManager::MusicOn() {
  keys::kMusic.Write(*prefs_, 1);
  sm().PlayerBGM();
}

void UIManager::MusicOff() {
  keys::kMusic.Write(*prefs_, 0);
  sm().StopBGM();
}

void UIManager::VibrationOn() {
  // Only the stored value changes; no manager is told, unlike sound and music.
  keys::kHaptic.Write(*prefs_, 1);
}

void UIManager::VibrationOff() {
  keys::kHaptic.Write(*prefs_, 0);
}

void UIManager::OpenAndCloseSoundSetting(bool state) {
  Show(soundsSettingsPanel, state);
  // The pause follows the argument and not the panel, so the game pauses even when no panel is
  // wired.
  state ? OpenSettings() : CloseSettings();
}

void UIManager::OpenSettings() {
  // Must be saved before the switch to Paused, as CloseSettings restores it: Playing, Paused,
  // Playing. Opening and closing have to alternate, because a second open would save Paused as the
  // state to return to.
  previousState = gm().currGameState;
  gm().SetState(GameState::Paused);
}

void UIManager::CloseSettings() {
  gm().SetState(previousState);
}

void UIManager::ToggleSettings() {
  // The panel's own active flag is the record of open or closed, so without a panel there is
  // nothing to toggle and the game state stays as it is.
  if (!soundsSettingsPanel) return;
  OpenAndCloseSoundSetting(!soundsSettingsPanel->activeSelf());
}

void UIManager::Quit() {
  Log::Info("Quit asked for from the settings panel");
  // This only files a request with the input service; without that service the log line is the
  // sole effect.
  if (auto* input = world().GetService<Input>()) input->RequestQuit();
}

}  // namespace Zandrel
