// The ads object over the stand-in networks: which network shows, what is
// raised for each outcome, the loads that follow, the flags, and the
// event's raise with subscribers that remove themselves.
#include <gtest/gtest.h>

#include "game/GameComponents.h"
#include "game/services/AdsManager.h"
#include "tests/ads/AdsFixture.h"

using namespace engine;
using ads_testing::AdsWorld;
using ads_testing::Fill;
using ads_testing::SelfRemoving;

namespace {

// The Watch outcomes let the video run 5.1 s before closing it; CloseFirst and SkipSecond close it
// after 1.0 s.
enum class Outcome { WatchFirst, CloseFirst, SkipSecond, WatchSecond, NoneReady };

struct MediationCase {
  const char* name;
  Fill fill;
  Outcome outcome;
  std::vector<bool> raised;     // what the self-removing subscriber saw
  int admobLoadsAfterShow;      // first-network loads requested by the show and its reports
  // Expected whenever the first network has no video, even if the second network then shows one.
  bool notReadyLogged;
};

// The two ways of stopping early differ: the first network raises false, while a skip on the
// second raises nothing, so its list is empty. Watching the first network to the end costs one
// load more than closing it early.
const MediationCase kCases[] = {
    {"first network watched to the end", {1, 1}, Outcome::WatchFirst, {true}, 2, false},
    {"first network closed early", {1, 1}, Outcome::CloseFirst, {false}, 1, false},
    {"only the second ready, skipped", {0, 1}, Outcome::SkipSecond, {}, 1, true},
    {"only the second ready, watched", {0, 1}, Outcome::WatchSecond, {true}, 1, true},
    {"no network ready", {0, 0}, Outcome::NoneReady, {}, 1, true},
};

// Each case gets its own world. That matters after SkipSecond, whose subscriber never removes
// itself: the event is static and the handler holds a pointer to the local sub, so ~AdsWorld has
// to empty the event before the next case raises it.
TEST(AdsMediation, OutcomesOfEachNetwork) {
  for (const auto& c : kCases) {
    AdsWorld ads(c.fill);
    AdsMediation& m = *ads.mediation;
    const bool vantorReady = c.fill.vantor > 0;
    ASSERT_EQ(m.IsRewardedVideoReadyForAnyNetwork(), c.outcome != Outcome::NoneReady) << c.name;
    ASSERT_EQ(m.isVantorRewardedLoaded, vantorReady) << c.name;
    SelfRemoving sub;
    sub.Subscribe();
    // The fixture has already requested loads, so only the difference from this count belongs to
    // the show.
    const int loadsBefore = m.admob_RewardedVideo->loadsRequested();
    m.ShowRewardedVideo();
    EXPECT_EQ(ads.log().Contains("Reward based video ad is not ready yet"), c.notReadyLogged) << c.name;
    if (c.outcome == Outcome::WatchFirst || c.outcome == Outcome::CloseFirst) {
      EXPECT_TRUE(m.isVantorRewardedLoaded) << c.name << ": the second network is not touched";
      EXPECT_EQ(ads.vantor->overlay(), nullptr) << c.name;
      // 5.1 s is long enough to earn the reward and 1.0 s is not, which is what separates raised
      // {true} from {false}.
      ads.tw().StepSeconds(c.outcome == Outcome::WatchFirst ? 5.1 : 1.0);
      ads.CloseVideo(ads.admob->overlay());
    } else if (c.outcome != Outcome::NoneReady) {
      EXPECT_FALSE(m.isVantorRewardedLoaded) << c.name << ": false before any report";
      ads.tw().StepSeconds(c.outcome == Outcome::WatchSecond ? 5.1 : 1.0);
      ads.CloseVideo(ads.vantor->overlay());
    } else {
      EXPECT_EQ(ads.admob->overlay(), nullptr) << c.name;
      EXPECT_EQ(ads.vantor->overlay(), nullptr) << c.name;
    }
    // With no network ready, these are the first frames since the show, so a wrongly raised event
    // gets a chance to arrive before the checks.
    ads.tw().Step(2);
    EXPECT_EQ(sub.calls, c.raised) << c.name;
    EXPECT_EQ(m.admob_RewardedVideo->loadsRequested() - loadsBefore, c.admobLoadsAfterShow) << c.name;
    if (c.outcome == Outcome::SkipSecond) {
      EXPECT_EQ(AdsMediation::rewardUserNow.count(), 1) << c.name << ": a skip leaves the subscriber in place";
      EXPECT_FALSE(m.isVantorRewardedLoaded) << c.name;
      // One second is also what the fixture allows for the first loads to be answered.
      ads.tw().StepSeconds(1);
      EXPECT_TRUE(m.isVantorRewardedLoaded) << c.name << ": a new load was asked for";
    }
    // Without a call, sub.thread still holds the id of no thread, so the comparison would fail for
    // the cases that raise nothing.
    if (!sub.calls.empty()) EXPECT_EQ(sub.thread, std::this_thread::get_id()) << c.name << ": frame thread";
  }
}

// The fixture's constructor has already stepped through the first loads, so the test only reads
// counters and log lines. Each line must appear exactly once, which also catches a report
// delivered twice.
TEST(AdsMediation, ReportsAreWorkedOnTheWorkerAndDeliveredOnTheFrameThread) {
  AdsWorld ads;
  EXPECT_GE(ads.admob->worker().workedOnWorker(), 1u);
  EXPECT_GE(ads.vantor->worker().workedOnWorker(), 2u);  // initialisation and the first load
  EXPECT_EQ(ads.log().Count("VantorAds Initialization Completed!"), 1);
  EXPECT_EQ(ads.log().Count("VantorAds Rewarded loaded!"), 1);
  EXPECT_EQ(ads.log().Count("HandleRewardBasedVideoLoaded event received"), 1);
}

// The same seed gives the same answers at the same moments, however long the worker takes.
TEST(AdsMediation, SeededAnswersDoNotDependOnTheWorkersTiming) {
  auto run = [](double workShare) {
    testing_support::TestWorld tw;
    // This client is not registered as a service of the world, so the loop below calls PollInput
    // itself after each frame.
    VantorAdsClient client(tw.world(), 9, workShare);
    client.settings = *AdNetworkSettings::ForMode("flaky");
    struct Recorder : IVantorAdsInitializationListener, IVantorAdsLoadListener {
      std::vector<std::string> lines;
      VantorAdsClient* c;
      World* w;
      // The frame number is part of the text, so an answer that comes one frame later makes the
      // two runs unequal even if the answer is the same.
      void Line(const std::string& s) { lines.push_back(std::to_string(w->time().frameCount) + " " + s); }
      void OnInitializationComplete() override { Line("init"); }
      void OnInitializationFailed(VantorAdsInitializationError e, const std::string&) override { Line(ToString(e)); }
      void OnVantorAdsAdLoaded(const std::string& p) override { Line("loaded " + p); }
      void OnVantorAdsFailedToLoad(const std::string& p, VantorAdsLoadError e, const std::string&) override {
        Line(std::string(ToString(e)) + " " + p);
      }
    } rec;
    rec.c = &client;
    rec.w = &tw.world();
    client.Initialize("game", false, &rec);
    for (int i = 0; i < 40; ++i) {
      // A new load starts every six frames without waiting for the earlier ones to be answered.
      client.Load("P" + std::to_string(i), &rec);
      for (int f = 0; f < 6; ++f) {
        tw.Step();
        client.PollInput(tw.world());
      }
    }
    tw.StepSeconds(2);
    // Answers that fell due during the last two seconds are collected by this single poll.
    client.PollInput(tw.world());
    return rec.lines;
  };
  const auto fast = run(0.0), slow = run(0.05);
  EXPECT_EQ(fast, slow);
  // One line for the initialisation and one for each of the 40 loads. Without this check, two runs
  // that lost the same answers would pass as equal.
  EXPECT_EQ(fast.size(), 41u);
}

TEST(AdsMediation, TestingSwitchUsesTheConfiguredTestIdentifier) {
  AdsWorld plain;
  EXPECT_EQ(plain.mediation->admob_RewardedVideo->adUnitId(), "unit-1");  // trimmed
  // Both worlds are alive at once, so each is read through its own mediation pointer and not
  // through the static instance.
  AdsWorld testing(Fill{}, 1, true);
  EXPECT_EQ(testing.mediation->admob_RewardedVideo->adUnitId(), "test-rewarded-placeholder");
}

TEST(AdsMediation, LoadingTheSceneAgainMakesNoSecondAdsObject) {
  Zandrel::RegisterGameComponents();  // copies are made by type
  testing_support::TestWorld tw;
  auto& w = tw.world();
  w.AddService(std::make_unique<WidgetService>());
  w.AddService(std::make_unique<Analytics>(&w));
  Zandrel::InstallOutsideClients(w, 1, true, "always");
  w.CreateObject("Ids").AddComponent<AdIds>();
  // The flag is static and would carry over from whatever ran earlier in the process.
  AdsManager::isInitialised = false;
  // Builds what one load of the scene brings: a manager with an inactive AdsMediation child as its
  // template. Calling it twice in the same world stands for loading the scene again.
  auto make = [&] {
    auto& manager = w.CreateObject("Ads");
    auto& t = w.CreateObject("AdsObject", &manager.transform());
    t.SetActive(false);  // a template: it never wakes itself
    t.AddComponent<AdsMediation>();
    manager.AddComponent<AdsManager>().adsTemplate = &t;
  };
  make();
  tw.Step(2);
  AdsMediation* first = AdsMediation::instance.get();
  ASSERT_NE(first, nullptr);
  make();
  tw.Step(2);
  int live = 0;
  // Templates are AdsMediation components too, so only those active in the hierarchy are counted.
  for (Component* c : w.Components())
    if (dynamic_cast<AdsMediation*>(c) && c->gameObject().activeInHierarchy()) ++live;
  EXPECT_EQ(live, 1);
  EXPECT_EQ(AdsMediation::instance.get(), first);
}

TEST(VideoCompletedEvent, ARaiseCallsWhoWasThereWhenItBegan) {
  VideoCompletedEvent e;
  std::vector<std::string> calls;
  // The first handler captures b by reference, because the second subscription gets its id only
  // afterwards.
  VideoCompletedEvent::Id b = 0;
  const auto a = e.Subscribe([&](bool) {
    calls.push_back("a");
    e.Unsubscribe(b);                                     // removed during the raise: still called
    e.Subscribe([&](bool) { calls.push_back("late"); });  // added during it: not called
  });
  b = e.Subscribe([&](bool) { calls.push_back("b"); });
  e.Raise(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  e.Unsubscribe(a);
  calls.clear();
  e.Raise(false);
  // Both a and b are gone by now. Only one "late" was added, since the first handler ran once.
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

}  // namespace
