// The match: goals counted through real physics, score and win rules, the
// level loader, and the saved keys the match reads.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/physics/SphereCollider.h"
#include "engine/render/TrailRenderer.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "game/match/CourtBounds.h"
#include "game/match/GoalManager.h"
#include "tests/match/MatchFixture.h"

using namespace engine;
using namespace Zandrel;
using match_testing::MatchFixture;

namespace {

struct GoalCase {
  const char* name;
  float throwerY;  // both characters stand at this height
  vec3 start;
  vec3 velocity;
  bool scores;
};

// The goal volume is 2 wide and 0.5 tall at (0, 5); the thrower stands at
// x = -4, 4 units away in x.
const GoalCase kGoalCases[] = {
    {"steep fall, thrower below", 0, {0, 7, 0}, {0, -2, 0}, true},
    {"shallow fall, thrower below", 0, {-2.5, 5.9, 0}, {6, -0.5, 0}, false},
    {"shallow fall, thrower above", 6, {-2.5, 5.9, 0}, {6, -0.5, 0}, true},
    {"rising entry then steep exit, thrower below", 0, {0, 3.2, 0}, {0, 5.9, 0}, false},
    {"rising entry then steep exit, thrower above", 6, {0, 3.2, 0}, {0, 5.9, 0}, true},
};

TEST(Goals, CountedByHowTheBallPassesTheVolume) {
  for (const auto& c : kGoalCases) {
    MatchFixture m;
    m.player->transform().SetPosition({-4, c.throwerY, 0});
    m.enemy->transform().SetPosition({4, c.throwerY, 0});
    m.gm->SetState(GameState::Playing);
    auto& ball = m.Ball("PlayerBall", c.start);
    m.Launch(ball, c.velocity);
    m.tw().StepSeconds(2.5);
    // The gain comes from where the thrower stands: at height 0 it is sqrt(16 + 25) = 6.4, cut to
    // 6, and at height 6 it is sqrt(16 + 1) = 4.1, cut to 4. Both stay under the maximum of 15, so
    // no win clears the score before it is checked.
    const int gain = static_cast<int>(glm::distance(m.player->transform().position(), vec3(0, 5, 0)));
    EXPECT_EQ(m.gm->playerScore, c.scores ? gain : 0) << c.name;
    EXPECT_EQ(m.playerScore->text(), (c.scores ? std::to_string(gain) : "0") + "/15") << c.name;
  }
}

TEST(Goals, BothBallsInsideAtOnceCountForEachSide) {
  MatchFixture m;
  m.gm->SetState(GameState::Playing);
  // Centres 1 apart with radius 0.3 leave the balls 0.4 clear of each other, and both fit the 2
  // wide volume, so the same fall brings them in together without a collision.
  auto& mine = m.Ball("PlayerBall", {-0.5, 6.5, 0});
  auto& theirs = m.Ball("EnemyBall", {0.5, 6.5, 0});
  m.Launch(mine, {0, -3, 0});
  m.Launch(theirs, {0, -3, 0});
  m.tw().StepSeconds(1.5);
  EXPECT_EQ(m.gm->playerScore, 6);  // |(-4,0) - (0,5)| = 6.4
  EXPECT_EQ(m.gm->enemyScore, 6);
}

TEST(Goals, ABallSnatchedInsideLeavesNoCountForALaterPassage) {
  MatchFixture m;
  m.player->transform().SetPosition({-4, 6, 0});
  m.enemy->transform().SetPosition({4, 6, 0});  // above the goal: +2 on entry
  m.gm->SetState(GameState::Playing);
  auto& ball = m.Ball("EnemyBall", {0, 6.5, 0});
  auto* goal = m.tw()->FindByName("GoalChecker")->GetComponent<GoalManager>();
  m.Launch(ball, {0, -2, 0});
  // The limit of 120 frames turns a ball that never enters into a failed assertion below instead
  // of an endless loop.
  int frames = 0;
  while (goal->enemyGoalChances == 0 && frames++ < 120) m.tw().Step(1);
  ASSERT_EQ(goal->enemyGoalChances, 4) << "a steep entry from above";
  // Snatched into a hand inside the volume: the collider goes off.
  ball.GetComponent<SphereCollider>()->SetEnabled(false);
  // A few frames let the physics notice that the collider is gone; the goal must then drop the
  // count without scoring it.
  m.tw().Step(3);
  EXPECT_EQ(goal->enemyGoalChances, 0);
  EXPECT_EQ(m.gm->enemyScore, 0);
  // Thrown up through the volume from below: a rising entry keeps the
  // count as it is, so a stale 4 would score on the way out.
  ball.transform().SetPosition({0, 3.5f, 0});
  // The collider comes back only after the move. At 3.5 with radius 0.3 the ball's top is at 3.8,
  // under the volume's lower face at 4.75, so the ball starts outside and has to enter from below.
  ball.GetComponent<SphereCollider>()->SetEnabled(true);
  ball.GetComponent<Rigidbody>()->SetVelocity({0, 8, 0});
  m.tw().StepSeconds(0.6);  // out through the top, not yet back
  // The top face is at 5.25, so a centre above 5.5 shows that the ball went through; a zero score
  // would mean nothing if it fell short.
  ASSERT_GT(ball.transform().position().y, 5.5f);
  EXPECT_EQ(m.gm->enemyScore, 0);
}

TEST(Goals, NothingCountsOutsidePlaying) {
  for (GameState s : {GameState::Started, GameState::Paused, GameState::GameOver, GameState::LevelCompleted}) {
    MatchFixture m;
    m.gm->SetState(s);
    m.Launch(m.Ball("PlayerBall", {0, 7, 0}), {0, -2, 0});
    m.Launch(m.Ball("EnemyBall", {0.4, 7, 0}), {0, -2, 0});
    m.tw().StepSeconds(2);
    EXPECT_EQ(m.gm->playerScore + m.gm->enemyScore, 0) << GameStateName(s);
  }
}

TEST(Score, GainIsTheThrowersDistanceCutToAWholeNumber) {
  struct Case { vec3 at; int gain; };
  // Distances to the goal at (0, 5): 7.9 gives 7 and 0.99 gives 0, so nothing is rounded up; 0.5
  // gives 0; and (3, 1) is the 3-4-5 triangle, where a whole 5 must not slip to 4.
  const Case cases[] = {{{0, 5 - 7.9f, 0}, 7}, {{0.5f, 5, 0}, 0}, {{0, 5.99f, 0}, 0}, {{3, 1, 0}, 5}};
  for (const auto& c : cases) {
    MatchFixture m;
    m.gm->SetState(GameState::Playing);
    m.player->transform().SetPosition(c.at);
    m.gm->UpdatePlayerScore();
    EXPECT_EQ(m.gm->playerScore, c.gain);
    EXPECT_EQ(m.world().FindByName("GoalScore"), nullptr);  // no label in this fixture; no crash either
  }
}

TEST(Score, TheExactMaximumWinsAndClearsTheScoresButNotTheLabels) {
  MatchFixture m;
  m.gm->SetState(GameState::Playing);
  m.player->transform().SetPosition({0, 0, 0});  // 5 from the goal
  m.gm->UpdatePlayerScore();
  m.gm->UpdatePlayerScore();
  EXPECT_EQ(m.gm->currGameState, GameState::Playing);
  EXPECT_EQ(m.playerScore->text(), "10/15");
  m.gm->UpdatePlayerScore();  // 15 of 15
  EXPECT_EQ(m.gm->currGameState, GameState::LevelCompleted);
  EXPECT_EQ(m.gm->playerScore, 0);
  EXPECT_EQ(m.gm->enemyScore, 0);
  EXPECT_EQ(m.playerScore->text(), "15/15");
  // From (4, 0) this goal would be worth 6, so an unchanged label shows that the call was dropped
  // because of the state.
  m.gm->UpdateEnemyScore();  // no longer Playing
  EXPECT_EQ(m.enemyScore->text(), "0/15");
}

TEST(Score, OpponentGoalEndsSlowMotionAndItsWinAsksForGameOverTwoSecondsLater) {
  MatchFixture m;
  m.gm->SetState(GameState::Playing);
  m.enemy->transform().SetPosition({0, -10, 0});  // 15 from the goal: one goal wins
  m.world().time().SetTimeScale(0.05);
  m.gm->UpdateEnemyScore();
  EXPECT_DOUBLE_EQ(m.world().time().timeScale, 1.0);
  EXPECT_DOUBLE_EQ(m.world().time().fixedDeltaTime, 0.02);
  EXPECT_EQ(m.gm->currGameState, GameState::GameOver);
  EXPECT_EQ(m.gm->enemyScore, 15);  // not cleared
  // Checks at 1.95 s and then 2.05 s after the goal bracket the two second delay, so a panel shown
  // at once or much later fails.
  m.tw().StepSeconds(1.95);
  EXPECT_FALSE(m.gameover->activeSelf());
  m.tw().StepSeconds(0.1);
  EXPECT_TRUE(m.gameover->activeSelf());
}

TEST(Levels, MaximumScoreByLevelNumber) {
  // 15 up to level 2, then 5 more for each level until 30 at level 5. Higher numbers, and those
  // below 1, take the same 30.
  const std::pair<int, int> table[] = {{1, 15}, {2, 15}, {3, 20}, {4, 25}, {5, 30}, {12, 30}, {0, 30}, {-3, 30}};
  for (auto [level, max] : table) EXPECT_EQ(LevelManager::MaxScoreFor(level), max) << level;
}

TEST(Levels, AStoredLevelPastTheTemplatesDrawsAnEarlierOneAndKeepsTheNumber) {
  std::set<int> placed;
  for (int seed = 1; seed <= 12; ++seed) {
    // Started by hand, because the seed and the stored level have to be in place before the level
    // manager's first frame reads them.
    MatchFixture m(3, false);
    m.world().random().Seed(seed);
    m.prefs->SetInt("currLevel", 4);
    m.Start();
    // currLvl is the template placed and level the number the player sees. Past the last template
    // they part, and the label, the maximum score and the saved key all follow the number: 4 gives
    // 25.
    placed.insert(m.level->currLvl);
    EXPECT_EQ(m.level->level, 4);
    EXPECT_EQ(m.levelText->text(), "Level 4");
    EXPECT_EQ(m.gm->maxScore, 25);
    EXPECT_EQ(m.prefs->GetInt("currLevel", 0), 4);
  }
  EXPECT_EQ(placed, (std::set<int>{1, 2}));  // never the last template
}

TEST(Levels, StoredLevelsOutOfRangeAreCorrectedAndTheCorrectionIsStored) {
  // placedAtMost is an upper bound because the template is drawn at random once the level is past
  // the three there are; template 3 is left out of the draw, hence 2.
  struct Case {
    int stored, level, placedAtMost, storedAfter;
  };
  // 30678338 is the first level whose reward overflows: times 70 it is 2147483660, 13 above the
  // largest 32-bit int, while 30678337 gives 2147483590 and still fits.
  const Case cases[] = {
      {-2, 1, 1, 1},
      {0, 1, 1, 1},
      {30678338, LevelManager::kMaxLevel, 2, LevelManager::kMaxLevel},  // level * 70 would overflow
      {INT32_MAX, LevelManager::kMaxLevel, 2, LevelManager::kMaxLevel},
  };
  for (const Case& c : cases) {
    MatchFixture m(3, false);
    m.prefs->SetInt("currLevel", c.stored);
    m.Start();
    EXPECT_EQ(m.level->level, c.level) << c.stored;
    EXPECT_LE(m.level->currLvl, c.placedAtMost) << c.stored;
    EXPECT_EQ(m.prefs->GetInt("currLevel", 0), c.storedAfter) << c.stored;
    EXPECT_EQ(m.level->GetCoinsForCompletingLevel(), c.level * 70) << c.stored;
  }
}

TEST(Levels, ATemplateWithoutAMarkerIsALoadErrorNamingFileAndMarker) {
  MatchFixture m(1, false);
  // Written before the start, which reads the folder. No stored level asks for this template, yet
  // its missing marker must stop the load, so the error shows at the first start and not when a
  // player reaches level 2.
  std::ofstream(engine::Paths::ContentDir() / "Levels" / "Level2.json")
      << R"({"name": "L", "children": [{"name": "Target1"}, {"name": "GoalChecker"}]})";
  try {
    m.Start();
    FAIL() << "loaded";
  } catch (const ContentError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("Level2.json"), std::string::npos) << msg;
    EXPECT_NE(msg.find("\"TargetGoal\""), std::string::npos) << msg;
  }
}

// A scene whose managers lack a required reference or another manager does
// not load: the first frame fails naming the object, the component and what
// is missing.
TEST(Wiring, ASceneMissingARequiredReferenceOrManagerFailsNamingIt) {
  // PLUS and GM are placeholders in the scene text. Both have to be replaced before the file is
  // written, since neither is valid JSON where it stands.
  const std::string manager = R"({"name": "GameManager", "components": [{"type": "GameManager", "player": "Player"PLUS}]})";
  const std::string full = R"({"name": "Player"}, {"name": "Enemy"}, {"name": "Managers", "children": [
    {"name": "Sounds", "components": [{"type": "SoundManager"}]},
    {"name": "UI", "components": [{"type": "UIManager"}]},
    {"name": "Levels", "components": [{"type": "LevelManager"}]}, GM]})";
  struct Case {
    std::string cut, put, expected;
  };
  const Case cases[] = {
      {"PLUS", "", "Managers/GameManager: GameManager: enemy must be set"},
      {R"({"name": "Levels", "components": [{"type": "LevelManager"}]}, )", "",
       "Managers/UI: UIManager: the scene needs a LevelManager"},
      {R"({"name": "Sounds", "components": [{"type": "SoundManager"}]},)", "",
       "Managers/UI: UIManager: the scene needs a SoundManager"},
  };
  for (const Case& c : cases) {
    MatchFixture m(1, false);
    std::string scene = full;
    // GM goes in first because PLUS is inside the manager's text and the first case cuts it.
    scene.replace(scene.find("GM"), 2, manager);
    scene.replace(scene.find(c.cut), c.cut.size(), c.put);
    // In the first case PLUS was just cut, so nothing is filled in and the enemy stays missing.
    // The other cases get a complete manager, which leaves the removed one as the only gap.
    if (const size_t plus = scene.find("PLUS"); plus != std::string::npos) scene.replace(plus, 4, R"(, "enemy": "Enemy")");
    std::filesystem::create_directories(engine::Paths::ContentDir() / "scenes");
    std::ofstream(engine::Paths::ContentDir() / "scenes" / "wired.json") << R"({"objects": [)" << scene << "]}";
    try {
      m.world().LoadSceneNow("wired");
      // Wired by code between the load and the first frame, so that missing coin references can't
      // fail the scene ahead of the expected error.
      if (auto* ui = m.world().FindObjectOfType<Zandrel::UIManager>()) ui_testing::WireCoinSide(m.world(), *ui);
      m.tw().Step();
      FAIL() << "loaded without " << c.expected;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  // Whole, it loads and places the level.
  MatchFixture m(1, false);
  std::string scene = full;
  scene.replace(scene.find("GM"), 2, manager);
  scene.replace(scene.find("PLUS"), 4, R"(, "enemy": "Enemy")");
  std::filesystem::create_directories(engine::Paths::ContentDir() / "scenes");
  std::ofstream(engine::Paths::ContentDir() / "scenes" / "wired.json") << R"({"objects": [)" << scene << "]}";
  m.world().LoadSceneNow("wired");
  ui_testing::WireCoinSide(m.world(), *m.world().FindObjectOfType<Zandrel::UIManager>());
  m.tw().Step();
  ASSERT_NE(Zandrel::LevelManager::Instance(), nullptr);
  // The goal comes out of a placed template, so a goal that is set shows that the level was really
  // placed.
  EXPECT_NE(Zandrel::LevelManager::Instance()->goal.get(), nullptr);
}

// The players' pieces check the managers they use once at their first frame.
TEST(Wiring, PiecesOfTheMatchFailWithoutTheManagersTheyUse) {
  struct Case {
    const char* objects;
    const char* expected;
  };
  // The first two cases form a chain: adding the SoundManager moves the ball's error on to the
  // GameManager, which shows that the sound check comes first.
  const Case cases[] = {
      {R"({"name": "Ball", "components": [{"type": "PlayerBallController"}]})",
       "Ball: PlayerBallController: the scene needs a SoundManager"},
      {R"({"name": "Sounds", "components": [{"type": "SoundManager"}]},
          {"name": "Ball", "components": [{"type": "PlayerBallController"}]})",
       "Ball: PlayerBallController: the scene needs a GameManager"},
      {R"({"name": "Arrow", "components": [{"type": "ArrowGenerator"}]})",
       "Arrow: ArrowGenerator: the scene needs a GameManager"},
  };
  for (const Case& c : cases) {
    MatchFixture m(1, false);
    std::filesystem::create_directories(engine::Paths::ContentDir() / "scenes");
    std::ofstream(engine::Paths::ContentDir() / "scenes" / "pieces.json") << R"({"objects": [)" << c.objects << "]}";
    try {
      m.world().LoadSceneNow("pieces");
      m.tw().Step();
      FAIL() << "loaded without " << c.expected;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST(SavedKeys, NegativeCoinsLoadAsZeroWithOneWarning) {
  MatchFixture m(1, false);
  m.prefs->SetInt("playerCoins", -5);
  m.Start();
  m.gm->SaveGamePref();
  EXPECT_EQ(m.gm->playerCoins, 0);
  EXPECT_EQ(m.tw().log().Count("Coins are negative"), 1);
  // The fallback of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(m.prefs->GetInt("playerCoins", -1), 0);
}

TEST(SavedKeys, HapticOffSilencesVibrate) {
  MatchFixture m;
  auto* haptics = m.world().GetService<Haptics>();
  ASSERT_NE(haptics, nullptr);
  m.gm->Vibrate();
  EXPECT_EQ(haptics->impacts(), 1);
  // The key is read at each call, so a change in the middle of a match takes effect. The 2 shows
  // that a nonzero value isn't enough to turn haptics on.
  for (int value : {0, 2}) {
    m.prefs->SetInt("Haptic", value);
    m.gm->Vibrate();
  }
  EXPECT_EQ(haptics->impacts(), 1);
}

TEST(SavedKeys, AnalyticsRecordsTheProgressionStartWithTheLevelNumber) {
  MatchFixture m(3, false);
  m.prefs->SetInt("currLevel", 3);
  m.Start();
  // Events are written in batches, so without this the file might not hold the start event yet.
  m.world().GetService<Analytics>()->Flush();
  std::ifstream in(m.tw().dataDir() / "analytics.jsonl");
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    const auto j = Json::parse(line);
    if (j.value("event", "") == "progression" && j.value("status", "") == "start") {
      EXPECT_EQ(j.value("name", ""), "3");
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace

namespace {

TEST(CourtBoundsTest, AnActorThatLeftTheCourtIsPutBackAtItsStart) {
  MatchFixture m;
  m.world().CreateObject("Bounds").AddComponent<Zandrel::CourtBounds>();
  m.enemy->transform().SetPosition({1473, 2, 0});  // pushed through a wall
  // (-6, 1) differs from the player's start at (-4, 0), so an unchanged position shows that only
  // the actor off the court is moved.
  m.player->transform().SetPosition({-6, 1, 0});   // still on the court
  m.tw().Step();
  EXPECT_EQ(m.enemy->transform().position(), vec3(4, 0, 0));
  EXPECT_EQ(m.player->transform().position(), vec3(-6, 1, 0));
  EXPECT_EQ(m.tw().log().Count("Enemy left the court; put back at its start"), 1);
}

// Reset of the court and a ball off the court: the trail starts again at the
// start spot instead of streaking across the floor from where the ball was.
TEST(CourtBoundsTest, BallsPutBackLeaveNoTrailBehind) {
  MatchFixture m;
  m.world().CreateObject("Bounds").AddComponent<Zandrel::CourtBounds>();
  auto& ball = m.Ball("PlayerBall", {-3, 0.5f, 0});
  auto& trail = ball.AddComponent<engine::TrailRenderer>();
  // Ten seconds keep the old points alive for the whole test, so their absence after a reset can't
  // come from points simply expiring.
  trail.time = 10;
  m.gm->playerBall = &ball;
  m.gm->playerBallPos = vec3(-3, 0.5f, 0);
  for (const bool offCourt : {false, true}) {
    SCOPED_TRACE(offCourt ? "off the court" : "court reset");
    ball.GetComponent<engine::Rigidbody>()->SetKinematic(true);
    for (float x : {0.f, 2.f, 4.f}) {
      ball.transform().SetPosition({x, 3, 0});
      m.tw().Step();
    }
    ASSERT_GE(trail.points().size(), 3u);
    if (offCourt) ball.transform().SetPosition({1473, 3, 0});
    else m.gm->LoadStartedTransform();
    m.tw().Step();
    // Guards the loop below, which would pass without checking anything on an empty trail.
    ASSERT_FALSE(trail.points().empty());
    for (const auto& p : trail.points()) EXPECT_LT(glm::distance(p.position, vec3(-3, 0.5f, 0)), 0.1f);
  }
}

}  // namespace

namespace {

TEST(Managers, ASecondInstanceDestroysItsOwnObjectAndTheFirstStays) {
  MatchFixture m;
  auto& second = m.world().CreateObject("Second");
  second.AddComponent<Zandrel::GameManager>();
  second.AddComponent<Zandrel::LevelManager>();
  // A Ref turns false when its object is destroyed, where the plain reference would dangle.
  Ref<SceneObject> secondRef(&second);
  const int coinsBefore = m.gm->playerCoins;
  m.tw().Step();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(Zandrel::GameManager::Instance(), m.gm);
  EXPECT_EQ(Zandrel::LevelManager::Instance(), m.level);
  EXPECT_EQ(m.gm->playerCoins, coinsBefore);
}

}  // namespace
