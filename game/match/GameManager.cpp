/*
 * Keeps the state of the match and turns goals into points. Awake claims the single instance and
 * reads the coins; Start finds the level and UI managers, places the level and then records where
 * everything stands. GoalManager reports a goal through UpdatePlayerScore or UpdateEnemyScore,
 * which count it while the state is Playing and end the match once the level's maximum is reached.
 * The helpers levels() and ui() assert before Start has run, so the methods that use them must
 * wait for it.
 */
#include "game/match/GameManager.h"

#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/services/Haptics.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/Text.h"
#include "game/GameTrace.h"
#include "game/audio/SoundManager.h"
#include "game/match/LevelManager.h"
#include "game/opponent/EnemyController.h"
#include "game/ui/UIManager.h"

#include "game/SingleInstance.h"
#include "game/Wiring.h"
#include "game/save/SavedKeys.h"

using namespace engine;

namespace Zandrel {

namespace {
std::string ScoreText(int score, int max) { return std::to_string(score) + "/" + std::to_string(max); }
}  // namespace

void GameManager::Fields(FieldVisitor& v) {
  v("currGameState", currGameState);
  v("player", player);
  v("playerBall", playerBall);
  v("enemy", enemy);
  v("enemyBall", enemyBall);
  v("goalConfetti", goalConfetti);
  v("winConfetti", winConfetti);
  v("playerCoins", playerCoins);
  v("playerScore", playerScore);
  v("enemyScore", enemyScore);
  v("maxScore", maxScore);
  v("goalScoreText", goalScoreText);
}

void GameManager::Awake() {
  // An object that fails to claim the instance gets no services, and the flag makes its Start do
  // nothing as well.
  if (!ClaimInstance(instance_, *this)) {
    duplicate_ = true;
    return;
  }
  prefs_ = &RequiredService<PrefStore>(*this, "PrefStore");
  haptics_ = &RequiredService<Haptics>(*this, "Haptics");
  LoadGamePref();
  haptics_->Initialize();
}

void GameManager::Start() {
  if (duplicate_) return;
  Required(*this, "player", player);
  Required(*this, "enemy", enemy);
  // LevelManager claims its instance in its own Awake, so it is looked up here and not in this
  // class's Awake. Both pointers must be set before LoadGameOnStart, since loading a level comes
  // back into ResetScore, which uses ui().
  levels_ = &RequiredInstance<LevelManager>(*this, "LevelManager");
  ui_ = &RequiredInstance<UIManager>(*this, "UIManager");
  LoadGameOnStart();
}

LevelManager& GameManager::levels() const {
  ZANDREL_ASSERT(levels_, "GameManager used before its Start");
  return *levels_;
}

UIManager& GameManager::ui() const {
  ZANDREL_ASSERT(ui_, "GameManager used before its Start");
  return *ui_;
}

// The order matters: LoadLevel sets maxScore and zeroes both scores, so OnGameStart is handed the
// final numbers.
void GameManager::LoadGameOnStart() {
  SetState(GameState::Started);
  CoinsNegativeCheck();
  levels().LoadLevel();
  ui().OnGameStart(playerScore, enemyScore, maxScore);
  GetStartedTransform();
}

void GameManager::SetState(GameState s) {
  if (s != currGameState) GameTrace::Event(world(), std::string("state ") + GameStateName(s));
  currGameState = s;
}

// An actor that is missing keeps the position recorded earlier, or the origin if there was none.
void GameManager::GetStartedTransform() {
  if (player) playerPos = player->transform().position();
  if (playerBall) playerBallPos = playerBall->transform().position();
  if (enemy) enemyPos = enemy->transform().position();
  if (enemyBall) enemyBallPos = enemyBall->transform().position();
  if (Camera* cam = Camera::main(world())) cameraPos = cam->transform().position();
}

void GameManager::LoadStartedTransform() {
  // The balls stop being driven by forces before they are moved, and this method leaves them
  // kinematic.
  for (auto* ball : {playerBall.get(), enemyBall.get()})
    if (ball)
      if (auto* rb = ball->GetComponent<Rigidbody>()) rb->SetKinematic(true);
  if (player) player->transform().SetPosition(playerPos);
  if (playerBall) playerBall->transform().SetPosition(playerBallPos);
  if (enemy) enemy->transform().SetPosition(enemyPos);
  if (enemyBall) enemyBall->transform().SetPosition(enemyBallPos);
  if (Camera* cam = Camera::main(world())) cam->transform().SetPosition(cameraPos);
  // A ball put back must not draw a streak from where it was.
  for (auto* ball : {playerBall.get(), enemyBall.get()})
    if (ball)
      if (auto* trail = ball->GetComponent<TrailRenderer>()) trail->Clear();
}

void GameManager::ConfettiEffect(const vec3& position) {
  if (!goalConfetti) return;
  Transform& t = goalConfetti->transform();
  // Takes x and y from the goal but keeps the effect's own depth.
  t.SetPosition({position.x, position.y, t.position().z});
  if (auto* ps = goalConfetti->GetComponent<ParticleSystem>()) ps->Play();
}

void GameManager::WinConfettiEffect() {
  if (!winConfetti) return;
  if (auto* ps = winConfetti->GetComponent<ParticleSystem>()) ps->Play();
}

void GameManager::ResetScore() {
  playerScore = 0;
  enemyScore = 0;
  if (ui().playerScoreText) ui().playerScoreText->SetText(ScoreText(0, maxScore));
  if (ui().enemyScoreText) ui().enemyScoreText->SetText(ScoreText(0, maxScore));
}

vec3 GameManager::GoalPosition() const {
  const LevelManager& lm = levels();
  ZANDREL_ASSERT(lm.goal, "a goal is scored with no level placed");
  return lm.goal->transform().position();
}

int GameManager::GainFor(const SceneObject& thrower) const {
  const float d = glm::distance(thrower.transform().position(), GoalPosition());
  return static_cast<int>(d);  // toward zero
}

void GameManager::UpdatePlayerScore() {
  // Also keeps a further goal from counting once the match has been won or lost.
  if (currGameState != GameState::Playing) return;
  const int gain = GainFor(*player);
  playerScore += gain;
  GameTrace::Event(world(), "goal player +" + std::to_string(gain) + " score " + std::to_string(playerScore));
  if (ui().playerScoreText) ui().playerScoreText->SetText(ScoreText(playerScore, maxScore));
  const vec3 goal = GoalPosition();
  if (goalScoreText) {
    goalScoreText->text = "+" + std::to_string(gain);
    // When the label has a parent, the parent is what gets moved, shown and hidden; otherwise the
    // label itself is.
    Transform* container = goalScoreText->transform().parent();
    SceneObject& box = container ? container->gameObject() : goalScoreText->gameObject();
    box.transform().SetPosition({goal.x - 0.3f, goal.y + 2.f, box.transform().position().z});
    Transform& label = goalScoreText->transform();
    // The tween leaves the label at 1.5 times its size. Without this reset the next goal would
    // grow it from there to 2.25.
    label.SetLocalScale(vec3(1.f));
    box.SetActive(true);
    if (auto* tweens = world().GetService<Tweens>()) {
      // The tween may outlive the box, so the callback holds a Ref and tests it before use.
      Ref<SceneObject> boxRef(&box);
      tweens->Scale(label, label.localScale() * 1.5f, 2).OnComplete([boxRef] {
        if (boxRef) boxRef->SetActive(false);
      });
    }
  }
  ConfettiEffect(goal);
  // The maximum need not be met exactly: with a maximum of 15, a score of 12 and a gain of 5 make
  // 17 and win. The scores are zeroed after PlayerWin has run, so during that call they still hold
  // the final result.
  if (playerScore >= maxScore) {
    SetState(GameState::LevelCompleted);
    ui().PlayerWin();
    playerScore = 0;
    enemyScore = 0;
  }
}

void GameManager::UpdateEnemyScore() {
  if (currGameState != GameState::Playing) return;
  // An enemy goal that counts puts the clock back to normal speed; a player goal leaves the time
  // scale alone.
  world().time().SetTimeScale(1.0);
  const int gain = GainFor(*enemy);
  enemyScore += gain;
  GameTrace::Event(world(), "goal enemy +" + std::to_string(gain) + " score " + std::to_string(enemyScore));
  if (ui().enemyScoreText) ui().enemyScoreText->SetText(ScoreText(enemyScore, maxScore));
  ConfettiEffect(GoalPosition());
  if (enemyScore >= maxScore) {
    if (auto* sm = SoundManager::Instance(); sm && sm->levelFailSound) sm->levelFailSound->Play();
    Vibrate();
    for (auto* ball : {playerBall.get(), enemyBall.get()})
      if (ball)
        if (auto* trail = ball->GetComponent<TrailRenderer>()) trail->SetEnabled(false);
    // The state changes at once, so goals during the wait are ignored, while the game over screen
    // follows 2 seconds later. Unlike a win, the scores stay as they are here.
    SetState(GameState::GameOver);
    StartRoutine(WaitForGameover(2));
  }
}

Routine GameManager::WaitForGameover(float sec) {
  co_await WaitSeconds{sec};
  ui().OnGameOver();
}

void GameManager::NextLevel(Text& playerScoreText, Text& enemyScoreText) {
  // Must come first, because both texts show maxScore.
  levels().UpdateMaxScore();
  playerScoreText.SetText(ScoreText(playerScore, maxScore));
  enemyScoreText.SetText(ScoreText(enemyScore, maxScore));
  // Drawn even when there is no opponent, so the world's random sequence advances the same either
  // way.
  const int look = world().random().Range(0, 5);
  if (auto* opponent = enemy ? enemy->GetComponent<EnemyController>() : nullptr) opponent->SetEnemy(look);
}

void GameManager::SaveGamePref() {
  // Corrects a negative balance first, so none is written to the store.
  CoinsNegativeCheck();
  keys::kPlayerCoins.Write(*prefs_, playerCoins);
}

void GameManager::LoadGamePref() {
  playerCoins = keys::kPlayerCoins.Read(*prefs_);
  CoinsNegativeCheck();
}

void GameManager::Vibrate() {
  if (keys::kHaptic.On(*prefs_)) haptics_->MediumImpact();
}

void GameManager::CoinsNegativeCheck() {
  if (playerCoins < 0) {
    Log::Warning("Coins are negative");
    playerCoins = 0;
  }
}

}  // namespace Zandrel
