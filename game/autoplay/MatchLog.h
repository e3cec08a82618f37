#pragma once
// The short log of a run: each level's start, each goal with its thrower
// and gain, each knock-down, and each level's final score and winner. It
// watches the match after every frame (it changes nothing), so a live run
// and its replay print the same lines.
#include <cstdio>
#include <string>

#include "engine/core/Object.h"
#include "game/match/GameState.h"

namespace engine {
class Component;
class SceneObject;
class World;
}  // namespace engine

namespace Zandrel {

class GameManager;
class LevelManager;
class UIManager;

class MatchLog {
 public:
  // Watches the match of the scene loaded in `world`; throws
  // engine::ContentError when the scene has a GameManager but not the
  // other managers of a match.
  MatchLog(std::FILE* out, engine::World& world);

  void AfterFrame(engine::World& world);

  int levelsFinished() const { return playerWins_ + opponentWins_; }
  int playerWins() const { return playerWins_; }
  int opponentWins() const { return opponentWins_; }
  // The last finished level's screens are done: after a win the reward is
  // collected and the next-level button shows; after a loss the game-over panel shows.
  bool resultShown() const { return resultShown_; }
  // One line for people judging a change (and for tests): levels won and
  // lost, goals of each side, the longest level, the fastest ball contact
  // and the warnings of the run.
  void PrintSummary() const;
  double longestLevel() const { return longestLevel_; }

 private:
  void Line(const engine::World& world, const std::string& text) const;
  void LevelStarts(engine::World& world);
  void LevelEnds(engine::World& world, bool playerWon, int playerScore, int enemyScore);
  void WatchHits(engine::World& world);
  void WatchCoins(engine::World& world);

  std::FILE* out_;
  bool inLevel_ = false;
  bool resultShown_ = false;
  GameState lastState_ = GameState::Started;
  int playerScore_ = 0, enemyScore_ = 0;
  bool enemyDown_ = false, playerDown_ = false;
  int playerWins_ = 0, opponentWins_ = 0;
  int playerGoals_ = 0, opponentGoals_ = 0;
  double levelStart_ = 0, longestLevel_ = 0;
  long warningsAtStart_ = 0;
  bool lastWon_ = false;
  engine::Ref<engine::Component> playerController_;
  engine::Ref<engine::SceneObject> panels_[2];  // win, game over
  engine::Ref<GameManager> gm_;  // null: the scene has no match
  engine::Ref<LevelManager> lm_;
  engine::Ref<UIManager> ui_;
  int coins_ = -1;
  const void* video_ = nullptr;  // the video overlay seen open last
  bool videoWatched_ = false;
  float giftFill_ = -1;
};

}  // namespace Zandrel
