#pragma once
// Stand-in client of the second ad network, shaped as its real client is:
// initialise with a game identifier, a test-mode flag and a listener; load
// a placement with a load listener; show a placement with a show listener.
// Every report reaches its listener on the frame thread, from the client's
// frame hook, and never inside the call that caused it (an initialisation
// reports after Initialize has returned).
//
// Behaviour comes from AdNetworkSettings (see AdmobClient). A show plays a
// VideoAdOverlay: closing it before the end completes the show as skipped,
// after the end as completed; a press on the video is a click.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Service.h"
#include "engine/services/AdNetworkSettings.h"
#include "engine/services/AdWorker.h"

namespace engine {

class VideoAdOverlay;

enum class VantorAdsInitializationError { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class VantorAdsLoadError { Unknown, Initialization, InternalError, InvalidArgument, NoFill, Timeout };
enum class VantorAdsShowError { Unknown, NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection,
                                AlreadyShowing, InternalError };
enum class VantorAdsShowCompletionState { Completed, Skipped, Unknown };

// The names the client gives its errors and states ("NOT_READY", "COMPLETED").
const char* ToString(VantorAdsInitializationError e);
const char* ToString(VantorAdsLoadError e);
const char* ToString(VantorAdsShowError e);
const char* ToString(VantorAdsShowCompletionState s);

class IVantorAdsInitializationListener {
 public:
  virtual ~IVantorAdsInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(VantorAdsInitializationError error, const std::string& message) = 0;
};

class IVantorAdsLoadListener {
 public:
  virtual ~IVantorAdsLoadListener() = default;
  virtual void OnVantorAdsAdLoaded(const std::string& placementId) = 0;
  virtual void OnVantorAdsFailedToLoad(const std::string& placementId, VantorAdsLoadError error,
                                       const std::string& message) = 0;
};

class IVantorAdsShowListener {
 public:
  virtual ~IVantorAdsShowListener() = default;
  virtual void OnVantorAdsShowFailure(const std::string& placementId, VantorAdsShowError error,
                                      const std::string& message) = 0;
  virtual void OnVantorAdsShowStart(const std::string& placementId) = 0;
  virtual void OnVantorAdsShowClick(const std::string& placementId) = 0;
  virtual void OnVantorAdsShowComplete(const std::string& placementId, VantorAdsShowCompletionState state) = 0;
};

class VantorAdsClient final : public Service {
 public:
  static constexpr const char* kNetworkName = "VantorAds";

  VantorAdsClient(World& world, uint64_t seed, double workShare);
  ~VantorAdsClient() override;

  AdNetworkSettings settings;
  bool settingsFixed = false;  // by --ads

  void Initialize(const std::string& gameId, bool testMode, IVantorAdsInitializationListener* listener);
  void Load(const std::string& placementId, IVantorAdsLoadListener* listener);
  void Show(const std::string& placementId, IVantorAdsShowListener* listener);
  bool isInitialized() const { return initialized_; }
  bool testMode() const { return testMode_; }

  // A listener going away: reports still due to it are dropped.
  void Forget(const void* listener);

  void PollInput(World& world) override;
  VideoAdOverlay* overlay() const { return overlay_.get(); }
  AdWorker& worker() { return worker_; }

 private:
  void Report(const void* listener, double delay, std::function<void()> report);
  double LoadDelay();

  World& world_;
  Random random_;
  AdWorker worker_;
  std::shared_ptr<std::vector<const void*>> forgotten_ = std::make_shared<std::vector<const void*>>();
  std::vector<std::string> loaded_;  // placements with a video ready
  bool initializing_ = false;
  bool initialized_ = false;
  bool testMode_ = false;
  std::unique_ptr<VideoAdOverlay> overlay_;
};

}  // namespace engine
