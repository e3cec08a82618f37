// The coin rewards in the real game scene: the timeline of a plain and a
// multiplied reward, the gift bar's float steps and a restart between a
// gift and the next grant, the multiplier slots, overlapping balance
// changes and the count-down.
#include <gtest/gtest.h>

#include "engine/widgets/BoxCollider2D.h"
#include "game/ui/MultiplierArrow.h"
#include "tests/ui/RewardScene.h"

using namespace engine;
using namespace Zandrel;
using ui_testing::RewardScene;

namespace {

struct Moment {
  double t;  // seconds after the reward was taken
  int balance;
  bool winPanel, giftPanel, nextButton;
  float fillMin, fillMax;
};

// Level 1 (70 coins) from a balance of 100; the multiplied reward is 350.
const Moment kPlain[] = {
    {0.1, 100, true, false, false, 0, 0},     {1.4, 100, true, false, false, 0, 0},
    {2.4, 100, true, false, false, 0, 0},     {2.6, 170, true, false, false, 0, 0},
    {3.9, 170, true, false, false, 0, 0},     {4.1, 170, false, true, false, 0, 0},
    {4.9, 170, false, true, false, 0, 0},     {5.1, 170, false, true, false, 0.01f, 0.19f},
    {6.2, 170, false, true, true, 0.2f, 0.2f},
};
const Moment kMultiplied[] = {
    {2.4, 100, true, false, false, 0, 0},     {2.6, 450, true, false, false, 0, 0},
    {2.9, 450, true, false, false, 0, 0},     {3.1, 450, false, true, false, 0, 0},
    {3.9, 450, false, true, false, 0, 0},     {4.1, 450, false, true, false, 0.01f, 0.19f},
    {5.2, 450, false, true, true, 0.2f, 0.2f},
};

void RunTimeline(bool multiplied, const Moment* rows, size_t n) {
  RewardScene s;
  s.Win();
  s.StepUntil(s.now(), 5.2);  // the win panel shows 5 s after the goal
  ASSERT_TRUE(s.shown(s.ui().playerWinPanel));
  EXPECT_EQ(s.ui().onLevelCompleteCoinsText->text(), "70");
  const double t0 = s.now();
  if (multiplied) {
    s.ui().multipliedCoins = 350;
    s.ui().GrantMultipliedCoins();
  } else {
    s.ui().GrantCoinsToPlayer();
  }
  for (size_t i = 0; i < n; ++i) {
    const Moment& m = rows[i];
    s.StepUntil(t0, m.t);
    const std::string at = (multiplied ? "multiplied at " : "plain at ") + std::to_string(m.t);
    EXPECT_FALSE(s.shown(s.ui().noThanksButton)) << at;
    EXPECT_EQ(s.gm().playerCoins, m.balance) << at;
    EXPECT_EQ(s.prefs().GetInt("playerCoins", 100), m.balance) << at;
    EXPECT_EQ(s.shown(s.ui().playerWinPanel), m.winPanel) << at;
    EXPECT_EQ(s.shown(s.ui().giftPanel), m.giftPanel) << at;
    EXPECT_EQ(s.shown(s.ui().nextLevelButton), m.nextButton) << at;
    EXPECT_GE(s.fill(), m.fillMin - 1e-6f) << at;
    EXPECT_LE(s.fill(), m.fillMax + 1e-6f) << at;
  }
  EXPECT_EQ(s.ui().playerCurrCoinsText->text(), std::to_string(rows[n - 1].balance));
  EXPECT_FLOAT_EQ(s.prefs().GetFloat("giftFillAmount", -1), 0.2f);
}

TEST(Rewards, PlainAndMultipliedTimelines) {
  RunTimeline(false, kPlain, std::size(kPlain));
  RunTimeline(true, kMultiplied, std::size(kMultiplied));
}

// One grant, played out until its next-level button shows; returns the fill.
float Grant(RewardScene& s) {
  s.Win();
  s.StepUntil(s.now(), 5.1);
  const double t0 = s.now();
  s.ui().GrantCoinsToPlayer();
  s.StepUntil(t0, 6.2);
  EXPECT_TRUE(s.shown(s.ui().nextLevelButton));
  return s.fill();
}

TEST(Rewards, FiveFillingsReachJustUnderOneAndTheSixthPaysTheGift) {
  RewardScene s;
  for (int i = 1; i <= 5; ++i) Grant(s);
  EXPECT_EQ(s.fill(), 0.9999996f);
  EXPECT_FALSE(s.ui().giftAwarded());
  const int before = s.gm().playerCoins;
  EXPECT_EQ(Grant(s), 1.f);
  EXPECT_TRUE(s.ui().giftAwarded());
  EXPECT_EQ(s.prefs().GetFloat("giftFillAmount", -1), 1.f);
  s.StepUntil(s.now(), 3);  // the gift's coins land 2.5 s after it
  EXPECT_EQ(s.gm().playerCoins, before + 70 + 500);
  // The next grant empties the bar first and stores 0 at once.
  s.Win();
  s.StepUntil(s.now(), 5.1);
  s.ui().GrantCoinsToPlayer();
  EXPECT_EQ(s.fill(), 0.f);
  EXPECT_EQ(s.prefs().GetFloat("giftFillAmount", -1), 0.f);
  EXPECT_FALSE(s.ui().giftAwarded());
}

TEST(Rewards, ARestartBetweenAGiftAndTheNextGrantPaysASecondGift) {
  // The bar was stored full; the run that paid the gift is gone.
  RewardScene s([](World& w) { w.GetService<PrefStore>()->SetFloat("giftFillAmount", 1.f); });
  EXPECT_EQ(s.fill(), 1.f);
  EXPECT_FALSE(s.ui().giftAwarded());
  const int before = s.gm().playerCoins;
  EXPECT_EQ(Grant(s), 1.f);  // not emptied: the filling ends at 1 again
  EXPECT_TRUE(s.ui().giftAwarded());
  s.StepUntil(s.now(), 3);
  EXPECT_EQ(s.gm().playerCoins, before + 70 + 500);
}

TEST(Rewards, SlotTagsGiveTheirFactorAndTintTheSlot) {
  const std::pair<const char*, int> kTags[] = {{"2x", 2}, {"3x", 3}, {"5x", 5}, {"7x", 1}, {"5X", 1}, {"", 1}};
  for (auto [tag, factor] : kTags) EXPECT_EQ(MultiplierArrow::FactorOf(tag), factor) << tag;

  RewardScene s;
  LevelManager::Instance()->level = 3;
  auto* arrow = s.ui().arrow->GetComponent<MultiplierArrow>();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->ScoreMultiplier(), 1);  // no slot entered yet
  // A slot of an unknown kind beside the scene's own.
  s.ui().playerWinPanel->SetActive(true);
  s.ui().multiplierPanel->SetActive(true);
  SceneObject* five = nullptr;
  for (SceneObject* o : s.world().FindWithTag("5x")) five = o;
  ASSERT_NE(five, nullptr);
  SceneObject& odd = s.world().Instantiate(*five, five->transform().parent());
  odd.SetTag("7x");
  auto* slotImage = five->transform().parent()->gameObject().GetComponent<Image>();

  s.gm().SetState(GameState::Playing);
  arrow->OnTriggerEnter2D(*five->GetComponent<Collider2D>());
  EXPECT_EQ(s.ui().multipliedCoins, 0) << "outside LevelCompleted nothing counts";

  s.gm().SetState(GameState::LevelCompleted);
  arrow->OnTriggerEnter2D(*five->GetComponent<Collider2D>());
  EXPECT_EQ(s.ui().multipliedCoins, 1050);
  EXPECT_EQ(arrow->multipliedCoins->text(), "1050");
  EXPECT_EQ(slotImage->color(), MultiplierArrow::kSlotOn);
  arrow->OnTriggerExit2D(*five->GetComponent<Collider2D>());
  EXPECT_EQ(slotImage->color(), MultiplierArrow::kSlotOff);
  EXPECT_EQ(s.ui().multipliedCoins, 1050) << "leaving keeps the last slot's reward";
  arrow->OnTriggerEnter2D(*odd.GetComponent<Collider2D>());
  EXPECT_EQ(s.ui().multipliedCoins, 210);
}

TEST(Rewards, TheSweepingArrowEntersSlotsInRealPlay) {
  RewardScene s;
  s.Win();
  s.StepUntil(s.now(), 7);
  auto* arrow = s.ui().arrow->GetComponent<MultiplierArrow>();
  ASSERT_NE(arrow->multiplierSlot(), nullptr);
  EXPECT_EQ(s.ui().multipliedCoins, 70 * arrow->ScoreMultiplier());
  EXPECT_GT(arrow->ScoreMultiplier(), 1);
}

TEST(Rewards, OverlappingGrantsAndCountDownsLoseNothing) {
  RewardScene s([](World& w) { w.GetService<PrefStore>()->SetInt("playerCoins", 1000); });
  // A count-down starts while a grant waits its second, and another grant lands mid count-down.
  s.ui().RewardCoinsOnAd(300);
  s.Step(10);
  s.ui().StartRoutine(s.ui().CoinsDecrement(500));
  EXPECT_EQ(s.gm().playerCoins, 500);
  EXPECT_EQ(s.prefs().GetInt("playerCoins", 0), 500);
  s.ui().RewardCoinsOnAd(50);
  s.StepUntil(s.now(), 3);
  EXPECT_EQ(s.gm().playerCoins, 1000 - 500 + 300 + 50);
  EXPECT_EQ(s.prefs().GetInt("playerCoins", 0), 850);
}

TEST(Rewards, CountDownShowsEveryTenthValueThenTheBalance) {
  RewardScene s([](World& w) { w.GetService<PrefStore>()->SetInt("playerCoins", 1000); });
  std::vector<std::string> shown;
  s.ui().StartRoutine(s.ui().CoinsDecrement(500));
  EXPECT_EQ(s.gm().playerCoins, 500);
  for (int i = 0; i < 120; ++i) {
    const std::string t = s.ui().playerCurrCoinsText->text();
    if (shown.empty() || shown.back() != t) shown.push_back(t);
    s.Step();
  }
  ASSERT_EQ(shown.size(), 51u);
  EXPECT_EQ(shown.front(), "999");
  EXPECT_EQ(shown[1], "989");
  EXPECT_EQ(shown[49], "509");
  EXPECT_EQ(shown.back(), "500");
}

}  // namespace
