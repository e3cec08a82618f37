#pragma once
// The ads object's worker: starts both networks' clients, keeps one
// rewarded video loading or loaded with each, shows one from whichever has
// it (the first network first), and reports the outcome through the
// static event rewardUserNow (true: the reward was earned; false: a
// first-network video was closed). The clients report on the frame
// thread, so every handler here runs there.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/services/VantorAdsClient.h"
#include "game/services/VideoCompletedEvent.h"

namespace engine {
class AdmobClient;
class RewardedAd;
struct AdRequest;
struct Reward;
}  // namespace engine

class AdsMediation : public engine::Component,
                     public engine::IVantorAdsInitializationListener,
                     public engine::IVantorAdsLoadListener,
                     public engine::IVantorAdsShowListener {
 public:
  static inline engine::Ref<AdsMediation> instance;
  static inline VideoCompletedEvent rewardUserNow;

  std::unique_ptr<engine::RewardedAd> admob_RewardedVideo;
  bool isVantorRewardedLoaded = false;
  std::string rewardedVantorId;

  AdsMediation();
  ~AdsMediation() override;

  bool IsRewardedVideoReadyForAnyNetwork() const;
  void ShowRewardedVideo();
  void admob_RequestRewardBasedVideo();
  void LoadVantorRewardedVideo();
  bool IsVantorRewardedVideoLoaded() const { return isVantorRewardedLoaded; }
  void Vantor_ShowRewardedVideo();

  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoRewarded(const engine::Reward& reward);
  void HandleRewardBasedVideoClosed();

  void OnInitializationComplete() override;
  void OnInitializationFailed(engine::VantorAdsInitializationError error, const std::string& message) override;
  void OnVantorAdsAdLoaded(const std::string& placementId) override;
  void OnVantorAdsFailedToLoad(const std::string& placementId, engine::VantorAdsLoadError error,
                               const std::string& message) override;
  void OnVantorAdsShowFailure(const std::string& placementId, engine::VantorAdsShowError error,
                              const std::string& message) override;
  void OnVantorAdsShowStart(const std::string& placementId) override;
  void OnVantorAdsShowClick(const std::string& placementId) override;
  void OnVantorAdsShowComplete(const std::string& placementId,
                               engine::VantorAdsShowCompletionState state) override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::AdRequest CreateAdRequest() const;
  engine::AdmobClient* admob_ = nullptr;
  engine::VantorAdsClient* vantor_ = nullptr;
};
