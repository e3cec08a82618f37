#pragma once
// A match without the game scene: the three managers, the interface's
// labels, two characters, and level templates written to a temporary
// content folder. Physics, tweens, prefs, analytics and haptics are real.
#include <fstream>
#include <string>

#include "engine/core/Paths.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/widgets/Text.h"
#include "game/Bootstrap.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/audio/SoundManager.h"
#include "game/ui/UIManager.h"
#include "tests/ui/CoinWidgets.h"
#include "tests/support/TestWorld.h"

namespace match_testing {

// A court with a bare goal volume (no rim to bounce on) at (0, 5): a box
// 2 wide and 0.5 tall, so balls pass it cleanly.
inline std::string GoalLevel(const std::string& name) {
  return R"({"name": ")" + name + R"(", "children": [
    {"name": "Floor", "layer": 8, "transform": {"position": [0, -0.5, 0], "scale": [30, 1, 4]},
     "components": [{"type": "BoxCollider"}]},
    {"name": "GoalChecker", "transform": {"position": [0, 5, 0]},
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 0.5, 2]}, {"type": "GoalManager"}]},
    {"name": "Target1", "transform": {"position": [1, 8, 0]}},
    {"name": "TargetGoal", "transform": {"position": [-1, 8, 0]}}]})";
}

class MatchFixture {
 public:
  explicit MatchFixture(int templates = 1, bool start = true) {
    engine::Paths::SetContentDir(content_.path());
    std::filesystem::create_directories(content_.path() / "Levels");
    for (int i = 1; i <= templates; ++i)
      std::ofstream(content_.path() / "Levels" / ("Level" + std::to_string(i) + ".json"))
          << GoalLevel("Level" + std::to_string(i));
    auto& w = tw_.world();
    Zandrel::Bootstrap(w, {.ads = "always"});
    prefs = w.GetService<engine::PrefStore>();
    if (start) Start();
  }
  ~MatchFixture() { engine::Paths::SetContentDir(ZANDREL_CONTENT_DIR); }

  // Creates the managers and the characters; they start on the next frame.
  void Start() {
    auto& w = tw_.world();
    player = &w.CreateObject("Player");
    player->transform().SetPosition({-4, 0, 0});
    enemy = &w.CreateObject("Enemy");
    enemy->transform().SetPosition({4, 0, 0});
    auto& uiObject = w.CreateObject("UI");
    playerScore = &w.CreateObject("PlayerScore").AddComponent<engine::Text>();
    enemyScore = &w.CreateObject("EnemyScore").AddComponent<engine::Text>();
    levelText = &w.CreateObject("LevelText").AddComponent<engine::Text>();
    gameover = &w.CreateObject("Gameover");
    gameover->SetActive(false);
    w.CreateObject("SoundManager").AddComponent<Zandrel::SoundManager>();
    ui = &uiObject.AddComponent<Zandrel::UIManager>();
    ui->playerScoreText = playerScore;
    ui->enemyScoreText = enemyScore;
    ui->levelText = levelText;
    ui->gameoverPanel = gameover;
    ui_testing::WireCoinSide(w, *ui);
    level = &w.CreateObject("LevelManager").AddComponent<Zandrel::LevelManager>();
    gm = &w.CreateObject("GameManager").AddComponent<Zandrel::GameManager>();
    gm->player = player;
    gm->enemy = enemy;
    tw_.Step();  // first frames: the level is placed
  }

  engine::SceneObject& Ball(const std::string& tag, const engine::vec3& at) {
    auto& b = tw_->CreateObject(tag);
    b.SetTag(tag);
    b.transform().SetPosition(at);
    b.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
    b.AddComponent<engine::Rigidbody>().SetMass(3);
    return b;
  }
  // Throws by an impulse at the centre, as a throw does.
  void Launch(engine::SceneObject& ball, const engine::vec3& velocity) {
    auto* rb = ball.GetComponent<engine::Rigidbody>();
    rb->AddImpulse(velocity * rb->mass());
  }

  testing_support::TestWorld& tw() { return tw_; }
  engine::World& world() { return tw_.world(); }

  engine::PrefStore* prefs = nullptr;
  engine::SceneObject* player = nullptr;
  engine::SceneObject* enemy = nullptr;
  engine::SceneObject* gameover = nullptr;
  engine::Text* playerScore = nullptr;
  engine::Text* enemyScore = nullptr;
  engine::Text* levelText = nullptr;
  Zandrel::UIManager* ui = nullptr;
  Zandrel::LevelManager* level = nullptr;
  Zandrel::GameManager* gm = nullptr;

 private:
  testing_support::TempDir content_;
  testing_support::TestWorld tw_;
};

}  // namespace match_testing
