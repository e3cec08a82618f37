#pragma once
// Stand-in client of the first ad network, shaped as its real client is:
// rewarded ad objects created for a unit identifier, loaded with a request
// built by a builder, asked whether they are loaded, and shown. Their
// events (loaded, failed to load, opening, user earned reward, closed)
// fire on the frame thread only, from the client's frame hook.
//
// Behaviour comes from AdNetworkSettings: a load takes a while (on the
// worker, see AdWorker) and comes back filled, empty or failed; a show
// plays a VideoAdOverlay. Watching to the end earns the reward, then the
// close button closes; closing earlier only closes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Service.h"
#include "engine/services/AdNetworkSettings.h"
#include "engine/services/AdWorker.h"

namespace engine {

class AdmobClient;
class VideoAdOverlay;

struct AdRequest {
  class Builder {
   public:
    AdRequest Build() const { return AdRequest{}; }
  };
};

struct Reward {
  double Amount = 0;
  std::string Type;
};

struct AdError {
  int code = 0;
  std::string message;
};

// A list of handlers, called in the order added.
template <class... Args>
class AdEvent {
 public:
  void Add(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
  int count() const { return static_cast<int>(handlers_.size()); }
  void Fire(const Args&... args) const {
    const auto snapshot = handlers_;
    for (auto& h : snapshot) h(args...);
  }

 private:
  std::vector<std::function<void(Args...)>> handlers_;
};

class RewardedAd {
 public:
  RewardedAd(AdmobClient& client, std::string adUnitId);
  ~RewardedAd();
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;

  AdEvent<> OnAdLoaded;
  AdEvent<AdError> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<Reward> OnUserEarnedReward;
  AdEvent<> OnAdClosed;

  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  // Does nothing unless loaded.
  void Show();

  const std::string& adUnitId() const { return adUnitId_; }
  int loadsRequested() const { return loads_; }

 private:
  friend class AdmobClient;
  AdmobClient& client_;
  std::string adUnitId_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);  // answers for a deleted ad are dropped
  bool loaded_ = false;
  int loads_ = 0;
};

class AdmobClient final : public Service {
 public:
  static constexpr const char* kNetworkName = "Admob";

  AdmobClient(World& world, uint64_t seed, double workShare);
  ~AdmobClient() override;

  AdNetworkSettings settings;
  // Set by --ads: the scene's settings then give way.
  bool settingsFixed = false;

  void PollInput(World& world) override;
  // The video on screen, or null.
  VideoAdOverlay* overlay() const { return overlay_.get(); }
  AdWorker& worker() { return worker_; }

 private:
  friend class RewardedAd;
  void Load(RewardedAd& ad);
  void Show(RewardedAd& ad);
  // Runs `report` on the frame thread after `delay` real seconds, unless the ad is gone by then.
  void Report(RewardedAd& ad, double delay, std::function<void(RewardedAd&)> report);

  World& world_;
  Random random_;
  AdWorker worker_;
  std::unique_ptr<VideoAdOverlay> overlay_;
};

}  // namespace engine
