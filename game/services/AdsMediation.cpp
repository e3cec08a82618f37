/*
 * Offers rewarded videos from two networks behind one interface, preferring Admob and falling back
 * to Vantor. Start wires up both clients, and their callbacks then drive everything: they track
 * readiness, request the next ad and report results through rewardUserNow. Admob readiness is
 * asked of the ad object, whereas Vantor readiness is kept in isVantorRewardedLoaded, which the
 * callbacks and the show call must keep current.
 */
#include "game/services/AdsMediation.h"

#include <sstream>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/AdmobClient.h"
#include "engine/services/Analytics.h"
#include "game/services/AdIds.h"

using namespace engine;

namespace {
// Blank input gives an empty string. For " ab " the first and last kept positions are 1 and 2, so
// 2 - 1 + 1 = 2 characters remain.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// A real number in its shortest default form: 10, 2.5.
std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

AdsMediation::AdsMediation() = default;
AdsMediation::~AdsMediation() = default;

void AdsMediation::Awake() { instance = this; }

void AdsMediation::Start() {
  const std::string where = gameObject().Path() + ": AdsMediation: ";
  AdIds* ids = AdIds::instance.get();
  // AdIds sets its instance in Awake, so it has to be awake before this Start runs.
  if (!ids) throw ContentError(where + "the scene needs an AdIds created before the ads object starts");
  admob_ = world().GetService<AdmobClient>();
  vantor_ = world().GetService<VantorAdsClient>();
  if (!admob_ || !vantor_) throw ContentError(where + "both ad network clients must be installed");

  // Trimmed so that stray blanks around the id in the scene do not become part of it.
  admob_RewardedVideo = std::make_unique<RewardedAd>(*admob_, Trim(ids->admob.androidRewarded));
  // The handlers are attached before the first request so that no answer can arrive unheard. They
  // capture this, so the ad must not outlive the component; OnDestroy resets it.
  admob_RewardedVideo->OnAdLoaded.Add([this] { HandleRewardBasedVideoLoaded(); });
  admob_RewardedVideo->OnAdOpening.Add([this] { HandleRewardBasedVideoOpened(); });
  admob_RewardedVideo->OnUserEarnedReward.Add([this](const Reward& r) { HandleRewardBasedVideoRewarded(r); });
  admob_RewardedVideo->OnAdClosed.Add([this] { HandleRewardBasedVideoClosed(); });
  admob_RequestRewardBasedVideo();
  vantor_->Initialize(ids->vantor.androidGameId, ids->isVantorAdTesting, this);
  rewardedVantorId = ids->vantor.rewardedVideoPlacementIdAndroid;
  if (auto* analytics = world().GetService<Analytics>()) analytics->Initialize();
}

void AdsMediation::OnDestroy() {
  // This component was handed to the client as its listener, so it withdraws itself before it goes
  // away. vantor_ is null if Start never got as far as fetching it.
  if (vantor_) vantor_->Forget(this);
  admob_RewardedVideo.reset();  // its pending answers are dropped with it
}

AdRequest AdsMediation::CreateAdRequest() const { return AdRequest::Builder().Build(); }

bool AdsMediation::IsRewardedVideoReadyForAnyNetwork() const {
  // The pointer is null before Start and after OnDestroy, hence the check.
  return (admob_RewardedVideo && admob_RewardedVideo->IsLoaded()) || isVantorRewardedLoaded;
}

// If Admob has no ad loaded, a new one is requested for a later call and Vantor gets its turn now.
// If Vantor has none either, nothing is shown and this call has only started loading.
void AdsMediation::ShowRewardedVideo() {
  if (admob_RewardedVideo && admob_RewardedVideo->IsLoaded()) {
    admob_RewardedVideo->Show();
    return;
  }
  Log::Info("Reward based video ad is not ready yet");
  admob_RequestRewardBasedVideo();
  Vantor_ShowRewardedVideo();
}

void AdsMediation::admob_RequestRewardBasedVideo() {
  Log::Error("Rewarded");
  if (admob_RewardedVideo) admob_RewardedVideo->LoadAd(CreateAdRequest());
}

void AdsMediation::LoadVantorRewardedVideo() {
  // The flag prevents a second load while an ad is ready to show.
  if (!isVantorRewardedLoaded && vantor_) vantor_->Load(rewardedVantorId, this);
}

void AdsMediation::Vantor_ShowRewardedVideo() {
  if (!isVantorRewardedLoaded) {
    LoadVantorRewardedVideo();
    return;
  }
  vantor_->Show(rewardedVantorId, this);
  // The loaded ad is spent by showing it, so readiness is withdrawn at once. The reload waits for
  // the show's completion or failure callback.
  isVantorRewardedLoaded = false;
}

void AdsMediation::HandleRewardBasedVideoLoaded() { Log::Info("HandleRewardBasedVideoLoaded event received"); }

void AdsMediation::HandleRewardBasedVideoOpened() { Log::Info("HandleRewardBasedVideoOpened event received"); }

void AdsMediation::HandleRewardBasedVideoRewarded(const Reward& reward) {
  // True tells subscribers that the reward was earned, here and in the Vantor completion handler.
  if (rewardUserNow.HasSubscribers()) rewardUserNow.Raise(true);
  admob_RequestRewardBasedVideo();
  Log::Info("HandleRewardBasedVideoRewarded event received for " + Number(reward.Amount) + " " + reward.Type);
}

void AdsMediation::HandleRewardBasedVideoClosed() {
  // Raised on every close, with no record of whether a reward was already raised for the same ad.
  if (rewardUserNow.HasSubscribers()) rewardUserNow.Raise(false);
  admob_RequestRewardBasedVideo();
  Log::Info("HandleRewardBasedVideoClosed event received");
}

void AdsMediation::OnInitializationComplete() {
  Log::Info("VantorAds Initialization Completed!");
  // Loading waits for this callback, so the first Vantor request follows a finished
  // initialization.
  LoadVantorRewardedVideo();
}

void AdsMediation::OnInitializationFailed(VantorAdsInitializationError, const std::string&) {
  Log::Error("VantorAds Initialization Failed!");
}

void AdsMediation::OnVantorAdsAdLoaded(const std::string& placementId) {
  // The callbacks carry a placement id; others must not change the rewarded ad's flag.
  if (placementId != rewardedVantorId) return;
  isVantorRewardedLoaded = true;
  Log::Info("VantorAds Rewarded loaded!");
}

void AdsMediation::OnVantorAdsFailedToLoad(const std::string& placementId, VantorAdsLoadError, const std::string&) {
  if (placementId != rewardedVantorId) return;
  isVantorRewardedLoaded = false;
  Log::Error("VantorAds Rewarded Failed to Load!");
}

void AdsMediation::OnVantorAdsShowFailure(const std::string& placementId, VantorAdsShowError error,
                                          const std::string& message) {
  Log::Info(std::string("VantorAds Show Failure. error=") + ToString(error) + " message= " + message);
  if (placementId != rewardedVantorId) return;
  // The ad is treated as gone, and the flag must be false before the reload or
  // LoadVantorRewardedVideo would do nothing.
  isVantorRewardedLoaded = false;
  LoadVantorRewardedVideo();
}

void AdsMediation::OnVantorAdsShowStart(const std::string&) {}

void AdsMediation::OnVantorAdsShowClick(const std::string&) {}

// Only the Completed state raises a reward; any other state raises nothing. In both cases the next
// ad is loaded for this placement.
void AdsMediation::OnVantorAdsShowComplete(const std::string& placementId, VantorAdsShowCompletionState state) {
  if (placementId == rewardedVantorId && state == VantorAdsShowCompletionState::Completed) {
    Log::Info("VantorAds RewardedAd Finished Successfully");
    if (rewardUserNow.HasSubscribers()) rewardUserNow.Raise(true);
  }
  if (placementId == rewardedVantorId) {
    isVantorRewardedLoaded = false;
    LoadVantorRewardedVideo();
  }
}
