#pragma once
// The ads object in a small world: both stand-in networks (seeded, with
// short loads), AdIds and AdsMediation, the widget layer their videos draw
// on, and the log captured.
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/AdmobClient.h"
#include "engine/services/Analytics.h"
#include "engine/services/ReviewService.h"
#include "engine/services/VantorAdsClient.h"
#include "engine/services/VideoAdOverlay.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/WidgetService.h"
#include "game/services/AdIds.h"
#include "game/services/AdsMediation.h"
#include "game/services/OutsideClients.h"
#include "tests/support/TestWorld.h"

namespace ads_testing {

struct Fill {
  float admob = 1, vantor = 1;
  float failure = 0;
};

class AdsWorld {
 public:
  explicit AdsWorld(Fill fill = {}, uint64_t seed = 1, bool admobTesting = false) {
    auto& w = tw_.world();
    w.AddService(std::make_unique<engine::WidgetService>());
    w.AddService(std::make_unique<engine::PrefStore>());
    w.AddService(std::make_unique<engine::Analytics>(&w));
    Zandrel::InstallOutsideClients(w, seed, true, "always");
    admob = w.GetService<engine::AdmobClient>();
    vantor = w.GetService<engine::VantorAdsClient>();
    admob->settings.fillRate = fill.admob;
    vantor->settings.fillRate = fill.vantor;
    admob->settings.failureRate = vantor->settings.failureRate = fill.failure;
    auto& ids = w.CreateObject("Ads").AddComponent<AdIds>();
    ids.admob.androidRewarded = "  unit-1 \n";
    ids.vantor.androidGameId = "game-1";
    ids.isAdmobTesting = admobTesting;
    ids.Awake();  // as if set in the scene before it woke
    mediation = &w.CreateObject("AdsObject").AddComponent<AdsMediation>();
    tw_.StepSeconds(1);  // both first loads answered
  }
  ~AdsWorld() { AdsMediation::rewardUserNow = VideoCompletedEvent(); }

  testing_support::TestWorld& tw() { return tw_; }
  engine::LogCapture& log() { return tw_.log(); }
  void CloseVideo(engine::VideoAdOverlay* overlay) {
    ASSERT_NE(overlay, nullptr);
    overlay->closeButton()->Click();
    tw_.Step(2);
  }

  engine::AdmobClient* admob = nullptr;
  engine::VantorAdsClient* vantor = nullptr;
  AdsMediation* mediation = nullptr;

 private:
  testing_support::TestWorld tw_;
};

// A subscriber that removes itself on its first call, as the coin side's does.
struct SelfRemoving {
  std::vector<bool> calls;
  std::thread::id thread;
  VideoCompletedEvent::Id id = 0;
  void Subscribe() {
    id = AdsMediation::rewardUserNow.Subscribe([this](bool done) {
      calls.push_back(done);
      thread = std::this_thread::get_id();
      AdsMediation::rewardUserNow.Unsubscribe(id);
    });
  }
};

}  // namespace ads_testing
