/*
 * Turns match state into log lines by comparison: the scores, coins, hit flags and open video read
 * after a frame are set against copies kept from the call before, and a difference prints a line.
 * AfterFrame drives it: coins and videos first, then a level's start, its goals, hits and end, and
 * last the copies are renewed. It has to run after each frame, since changes between two calls
 * merge into one. The totals gathered on the way feed PrintSummary.
 */
#include "game/autoplay/MatchLog.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/GameTrace.h"
#include "game/autoplay/FieldPeek.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/opponent/EnemyController.h"
#include "game/ui/UIManager.h"
#include "engine/services/AdmobClient.h"
#include "engine/services/VantorAdsClient.h"
#include "engine/services/VideoAdOverlay.h"
#include "engine/widgets/Image.h"

using namespace engine;

namespace Zandrel {

MatchLog::MatchLog(std::FILE* out, World& world) : out_(out), warningsAtStart_(Log::Written(LogLevel::Warning)) {
  // A scene with no match (a demo being recorded) has nothing to log; one
  // with a match has all three managers.
  gm_ = GameManager::Instance();
  // With gm_ left null AfterFrame returns at once, and the summary's level and goal counts stay
  // zero.
  if (!gm_) return;
  lm_ = LevelManager::Instance();
  ui_ = UIManager::Instance();
  if (!lm_ || !ui_) throw ContentError(std::string("match log: the scene needs a ") + (lm_ ? "UIManager" : "LevelManager"));
  panels_[0] = ui_->nextLevelButton.get();
  panels_[1] = ui_->gameoverPanel.get();
}

void MatchLog::Line(const World& world, const std::string& text) const {
  std::fprintf(out_, "%9.2f  %s\n", world.time().realtimeSinceStartup, text.c_str());
  // Flushed line by line, so what was logged is not lost in the buffer if the run dies.
  std::fflush(out_);
}

void MatchLog::AfterFrame(World& world) {
  if (!gm_) return;
  GameManager* gm = gm_.get();
  LevelManager* lm = lm_.get();
  // Looked up by type name, and tried again each frame until it is found.
  if (!playerController_ && gm->player)
    for (auto& c : gm->player->components())
      if (c->TypeName() == "PlayerController") playerController_ = c.get();

  // Outside the level check, because coins and videos also change between levels.
  WatchCoins(world);
  const GameState state = gm->currGameState;
  // LevelStarts copies the current scores, so the comparisons below find no goal on this same
  // frame.
  if (state == GameState::Playing && !inLevel_) LevelStarts(world);
  if (inLevel_) {
    // A rise counts as one goal whatever its size: from 3 to 10 adds one here and prints +7.
    if (gm->enemyScore > enemyScore_) ++opponentGoals_;
    if (gm->playerScore > playerScore_) ++playerGoals_;
    if (gm->enemyScore > enemyScore_)
      Line(world, "goal  opponent +" + std::to_string(gm->enemyScore - enemyScore_) + "  (" +
                      std::to_string(gm->playerScore) + "-" + std::to_string(gm->enemyScore) + ")");
    if (gm->playerScore > playerScore_)
      Line(world, "goal  player +" + std::to_string(gm->playerScore - playerScore_) + "  (" +
                      std::to_string(gm->playerScore) + "-" + std::to_string(gm->enemyScore) + ")");
    WatchHits(world);
    if (state == GameState::LevelCompleted && lastState_ != GameState::LevelCompleted) {
      // The winning goal clears both scores at once: its gain is the
      // thrower's distance to the goal, as the match counted it this frame.
      const float d = glm::distance(gm->player->transform().position(), lm->goal->transform().position());
      // The cast drops the fraction: a distance of 7.9 gains 7, and with 12 points stored the
      // total is 19.
      const int gain = static_cast<int>(d);
      const int total = playerScore_ + gain;
      ++playerGoals_;
      Line(world, "goal  player +" + std::to_string(gain) + "  (" + std::to_string(total) + "-" +
                      std::to_string(enemyScore_) + ")");
      LevelEnds(world, true, total, enemyScore_);
    } else if (state == GameState::GameOver && lastState_ != GameState::GameOver) {
      LevelEnds(world, false, gm->playerScore, gm->enemyScore);
    }
    // Renewed only after the lines above, which need the scores from before this frame.
    playerScore_ = gm->playerScore;
    enemyScore_ = gm->enemyScore;
  }
  if (!inLevel_ && levelsFinished() > 0) {
    SceneObject* panel = panels_[lastWon_ ? 0 : 1].get();
    // Worked out anew each frame between levels, so it turns false again if the panel hides or is
    // gone.
    resultShown_ = panel && panel->activeInHierarchy();
  }
  lastState_ = state;
}

void MatchLog::LevelStarts(World& world) {
  GameManager* gm = gm_.get();
  LevelManager* lm = lm_.get();
  inLevel_ = true;
  resultShown_ = false;
  levelStart_ = world.time().realtimeSinceStartup;
  playerScore_ = gm->playerScore;
  enemyScore_ = gm->enemyScore;
  std::string who;
  if (gm->enemy)
    if (auto* ec = gm->enemy->GetComponent<EnemyController>())
      for (size_t i = 0; i < ec->caps.size() && i < ec->names.size(); ++i)
        if (ec->caps[i] && ec->caps[i]->activeSelf()) who = ", against " + ec->names[i];
  Line(world, "level " + std::to_string(lm->level) + " (court " + std::to_string(lm->currLvl) + "), first to " +
                  std::to_string(gm->maxScore) + who);
}

// The scores are passed in because after a win the manager's own are already cleared.
void MatchLog::LevelEnds(World& world, bool playerWon, int playerScore, int enemyScore) {
  inLevel_ = false;
  lastWon_ = playerWon;
  longestLevel_ = std::max(longestLevel_, world.time().realtimeSinceStartup - levelStart_);
  (playerWon ? playerWins_ : opponentWins_)++;
  Line(world, std::string(playerWon ? "win   player" : "win   opponent") + "  " + std::to_string(playerScore) + "-" +
                  std::to_string(enemyScore));
}

void MatchLog::WatchHits(World& world) {
  GameManager* gm = gm_.get();
  if (gm->enemy)
    if (auto* ec = gm->enemy->GetComponent<EnemyController>()) {
      // Logs only the change from up to down, so a knock-down lasting many frames gives one line.
      // A speed of exactly 20 counts as light.
      if (ec->isOnHit && !enemyDown_) {
        char speed[32];
        std::snprintf(speed, sizeof speed, "%.1f", ec->lastHitSpeed());
        Line(world, std::string("hit   the player's ball knocks the opponent down (") +
                        (ec->lastHitSpeed() > 20 ? "heavy, " : "light, ") + speed + ")");
      }
      enemyDown_ = ec->isOnHit;
    }
  if (auto* pc = playerController_.get()) {
    // A field that is absent or not a boolean reads as not down.
    const bool down = FieldPeek::Bool(*pc, "isOnHit").value_or(false);
    if (down && !playerDown_) Line(world, "hit   the opponent's ball knocks the player down");
    playerDown_ = down;
  }
}

void MatchLog::WatchCoins(World& world) {
  VideoAdOverlay* open = nullptr;
  const char* network = "";
  if (auto* a = world.GetService<AdmobClient>(); a && a->overlay() && a->overlay()->open())
    open = a->overlay(), network = AdmobClient::kNetworkName;
  if (auto* v = world.GetService<VantorAdsClient>(); v && v->overlay() && v->overlay()->open())
    open = v->overlay(), network = VantorAdsClient::kNetworkName;
  // When one overlay replaces another between two calls, the old one's end is logged before the
  // new one's start.
  if (open != video_) {
    if (video_) Line(world, videoWatched_ ? "video watched to the end" : "video closed early");
    if (open) Line(world, std::string("video ") + network);
    video_ = open;
  }
  // Updated only while a video is open, so the closing line above uses the last value seen before
  // it closed.
  if (open) videoWatched_ = open->watched();
  const GameManager* gm = gm_.get();
  // coins_ starts at -1, so the first balance is stored without a line. Only gains need a sign
  // added, as a loss prints its own minus.
  if (coins_ >= 0 && gm->playerCoins != coins_) {
    const int change = gm->playerCoins - coins_;
    Line(world, std::string("coins ") + (change > 0 ? "+" : "") + std::to_string(change) + "  (balance " +
                    std::to_string(gm->playerCoins) + ")");
  }
  coins_ = gm->playerCoins;
  if (const UIManager* ui = ui_.get(); ui->giftImage) {
    const float fill = ui->giftImage->fillAmount();
    // Once a filling's ten steps are done (the next-level button shows).
    if (fill != giftFill_ && ui->nextLevelButton && ui->nextLevelButton->activeSelf()) {
      if (giftFill_ >= 0) {
        char s[64];
        std::snprintf(s, sizeof s, "gift bar %.7g%s", fill, ui->giftAwarded() ? "  gift!" : "");
        Line(world, s);
      }
      giftFill_ = fill;
    } else if (giftFill_ < 0) {
      // The first fill seen becomes the baseline even while the button is hidden, so the first
      // filling is logged as a change from it.
      giftFill_ = fill;
    }
  }
}

// Warnings are counted from the constructor's reading, which leaves out those written before this
// log existed.
void MatchLog::PrintSummary() const {
  std::fprintf(out_, "levels %d: player won %d, opponent won %d\n", levelsFinished(), playerWins_, opponentWins_);
  std::fprintf(out_,
               "summary: levels won %d lost %d, goals player %d opponent %d, longest level %.1f s, "
               "fastest contact %.2f units/s, warnings %ld\n",
               playerWins_, opponentWins_, playerGoals_, opponentGoals_, longestLevel_, GameTrace::FastestContact(),
               Log::Written(LogLevel::Warning) - warningsAtStart_);
  std::fflush(out_);
}

}  // namespace Zandrel
