// Rewarded videos from the win panel and the 50-coin button, in the real
// game scene over the stand-in networks: no video ready, a video closed
// early, one watched on a chosen slot, and the toast's life.
#include <gtest/gtest.h>

#include "engine/services/AdmobClient.h"
#include "engine/services/VantorAdsClient.h"
#include "engine/services/VideoAdOverlay.h"
#include "engine/widgets/Button.h"
#include "game/services/AdsMediation.h"
#include "game/ui/MultiplierArrow.h"
#include "tests/ui/RewardScene.h"

using namespace engine;
using namespace Zandrel;
using ui_testing::RewardScene;

namespace {

// Handed to RewardScene as its `before` step, so both networks have a fill rate of 0 by the time
// the game scene loads.
void NoFill(World& w) {
  for (auto* s : {&w.GetService<AdmobClient>()->settings, &w.GetService<VantorAdsClient>()->settings}) s->fillRate = 0;
}

// The toast's text must sit on its first child.
Text& ToastText(RewardScene& s) { return *s.ui().toast->transform().GetChild(0)->gameObject().GetComponent<Text>(); }

TEST(Videos, NoneReadyShowsTheToastLongEnoughToRead) {
  RewardScene s(NoFill);
  s.StepUntil(s.now(), 1);
  // All waits below are derived from the scene's own toast time. With 2 s, the second toast starts
  // just after 1 s, must still show at 2.1 s when the first would have ended, and is gone shortly
  // after 3 s.
  const float up = s.ui().toastTime;
  ASSERT_GE(up, 1.5f) << "the game scene's toast must stay up long enough to read";
  s.ui().onWatchVideo("multiplecoin");
  EXPECT_FALSE(s.shown(s.ui().toast)) << "shown at the end of the frame";
  s.Step();
  EXPECT_TRUE(s.shown(s.ui().toast));
  EXPECT_EQ(ToastText(s).text(), "Video  Not  Available");
  EXPECT_EQ(AdsMediation::rewardUserNow.count(), 0);
  // A second toast halfway through keeps its whole time.
  const double first = s.now();
  s.StepUntil(first, up / 2);
  s.ui().onWatchVideo("coins");
  s.Step();
  const double second = s.now();
  s.StepUntil(first, up + 0.1);
  EXPECT_TRUE(s.shown(s.ui().toast)) << "the first toast's end hid the second";
  s.StepUntil(second, up - 0.05);
  EXPECT_TRUE(s.shown(s.ui().toast));
  s.StepUntil(second, up + 0.05);
  EXPECT_FALSE(s.shown(s.ui().toast));
  EXPECT_EQ(s.ui().toast->transform().localScale(), vec3(0.f));
}

TEST(Videos, ClosedEarlyGrantsNothing) {
  RewardScene s;
  s.Win();
  s.StepUntil(s.now(), 5.2);
  const int before = s.gm().playerCoins;
  s.ui().onWatchVideo("multiplecoin");
  VideoAdOverlay* video = s.world().GetService<AdmobClient>()->overlay();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(s.world().time().timeScale, 0) << "the game stands still behind the video";
  // The wait follows the real-time clock, which must run on while the time scale is 0; a wait on
  // game time would never end.
  s.StepUntil(s.now(), 2);
  video->closeButton()->Click();
  bool toastSeen = false;
  // Ten frames are polled so the test does not depend on the exact frame the toast appears in. The
  // text is compared too, because the same toast object also carries the not-available message.
  for (int i = 0; i < 10; ++i) {
    s.Step();
    toastSeen = toastSeen || (s.shown(s.ui().toast) && ToastText(s).text() == "Watch  Complete  Video");
  }
  EXPECT_TRUE(toastSeen);
  EXPECT_EQ(s.world().time().timeScale, 1);
  // A plain reward reaches the balance about 2.5 s after it is taken, so 4 s would expose a late
  // grant.
  s.StepUntil(s.now(), 4);
  EXPECT_EQ(s.gm().playerCoins, before);
  EXPECT_TRUE(s.shown(s.ui().multiplierPanel)) << "the player can still choose";
  EXPECT_EQ(AdsMediation::rewardUserNow.count(), 0);
}

TEST(Videos, WatchedOnAFiveSlotPaysFiveTimesTheLevelReward) {
  RewardScene s;
  LevelManager::Instance()->level = 2;
  s.Win();
  s.StepUntil(s.now(), 5.2);
  auto* arrow = s.ui().arrow->GetComponent<MultiplierArrow>();
  // Wait for the arrow to sit on the 5x slot, then tap, as a player does.
  for (int i = 0; i < 240 && arrow->ScoreMultiplier() != 5; ++i) s.Step();
  // The search gives up after 240 frames, 4 s. A missed slot fails here and not as a wrong payout
  // further down.
  ASSERT_EQ(arrow->ScoreMultiplier(), 5);
  const int before = s.gm().playerCoins;
  // No frame runs between the slot check and this call, so the arrow cannot have moved on to
  // another factor.
  s.ui().onWatchVideo("multiplecoin");
  VideoAdOverlay* video = s.world().GetService<AdmobClient>()->overlay();
  ASSERT_NE(video, nullptr);
  s.StepUntil(s.now(), 5.1);
  EXPECT_TRUE(video->watched());
  video->closeButton()->Click();
  s.StepUntil(s.now(), 3);
  // Level 2 pays 2 * 70 = 140, and the 5x slot makes it 700.
  EXPECT_EQ(s.gm().playerCoins, before + 5 * 140);
  EXPECT_EQ(s.prefs().GetInt("playerCoins", 0), before + 700);
  EXPECT_TRUE(s.log().Contains("yes"));
}

TEST(Videos, TheFiftyCoinVideoCountsUpWithoutAFlight) {
  RewardScene s;
  s.StepUntil(s.now(), 1);
  const int before = s.gm().playerCoins;
  s.ui().onWatchVideo("coins");
  s.StepUntil(s.now(), 5.1);
  s.world().GetService<AdmobClient>()->overlay()->closeButton()->Click();
  // 1.2 s is too short for the 2.5 s a plain reward takes, so the balance check passes only if
  // these coins arrive sooner.
  s.StepUntil(s.now(), 1.2);
  EXPECT_EQ(s.gm().playerCoins, before + 50);
  EXPECT_FALSE(s.ui().refCoins->gameObject().activeInHierarchy()) << "no coin flight";
}

}  // namespace
