#pragma once
// The one owner of the match: state, both scores, the level's maximum, the
// coin balance in memory, and the start positions of everything that moves.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "game/match/GameState.h"

namespace engine {
class Text;
class TextMesh;
class PrefStore;
class Haptics;
}  // namespace engine

namespace Zandrel {

class LevelManager;
class UIManager;

class GameManager : public engine::Component {
 public:
  GameState currGameState = GameState::Started;
  engine::Ref<engine::SceneObject> player;
  engine::Ref<engine::SceneObject> playerBall;
  engine::Ref<engine::SceneObject> enemy;
  engine::Ref<engine::SceneObject> enemyBall;
  engine::Ref<engine::SceneObject> goalConfetti;
  engine::Ref<engine::SceneObject> winConfetti;
  int playerCoins = 0;
  int playerScore = 0;
  int enemyScore = 0;
  int maxScore = 50;
  engine::Ref<engine::TextMesh> goalScoreText;
  engine::vec3 playerPos{0.f}, playerBallPos{0.f}, enemyPos{0.f}, enemyBallPos{0.f}, cameraPos{0.f};

  static GameManager* Instance() { return instance_.get(); }

  void ConfettiEffect(const engine::vec3& position);
  void WinConfettiEffect();
  void ResetScore();
  void LoadStartedTransform();
  void UpdatePlayerScore();
  void UpdateEnemyScore();
  void SaveGamePref();
  void LoadGamePref();
  void NextLevel(engine::Text& playerScoreText, engine::Text& enemyScoreText);
  void Vibrate();
  void CoinsNegativeCheck();
  // Every change of state goes through here, so it can be traced.
  void SetState(GameState s);

  void Awake() override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void LoadGameOnStart();
  void GetStartedTransform();
  engine::Routine WaitForGameover(float sec);
  int GainFor(const engine::SceneObject& thrower) const;
  engine::vec3 GoalPosition() const;
  LevelManager& levels() const;
  UIManager& ui() const;

  static inline engine::Ref<GameManager> instance_;
  bool duplicate_ = false;
  engine::PrefStore* prefs_ = nullptr;
  engine::Haptics* haptics_ = nullptr;
  LevelManager* levels_ = nullptr;  // checked at Start, as are the two below
  UIManager* ui_ = nullptr;
};

}  // namespace Zandrel
