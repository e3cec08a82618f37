/*
 * Simulates a video ad network: a request's outcome is decided when the call is made, then handed
 * to Report, which queues the listener call on the worker until PollInput delivers it. A
 * successful Initialize must be delivered before Load or Show can succeed. A delivered load puts
 * its placement in loaded_; Show takes it out again and plays it in an overlay, whose click and
 * close events return to the show listener through the same queue.
 */
#include "engine/services/VantorAdsClient.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/services/VideoAdOverlay.h"

namespace engine {

// The return after the switch covers values outside the enumeration.
const char* ToString(VantorAdsInitializationError e) {
  switch (e) {
    case VantorAdsInitializationError::Unknown: return "UNKNOWN";
    case VantorAdsInitializationError::InternalError: return "INTERNAL_ERROR";
    case VantorAdsInitializationError::InvalidArgument: return "INVALID_ARGUMENT";
    case VantorAdsInitializationError::AdBlockerDetected: return "AD_BLOCKER_DETECTED";
  }
  return "UNKNOWN";
}

const char* ToString(VantorAdsLoadError e) {
  switch (e) {
    case VantorAdsLoadError::Unknown: return "UNKNOWN";
    case VantorAdsLoadError::Initialization: return "INITIALIZE_FAILED";
    case VantorAdsLoadError::InternalError: return "INTERNAL_ERROR";
    case VantorAdsLoadError::InvalidArgument: return "INVALID_ARGUMENT";
    case VantorAdsLoadError::NoFill: return "NO_FILL";
    case VantorAdsLoadError::Timeout: return "TIMEOUT";
  }
  return "UNKNOWN";
}

const char* ToString(VantorAdsShowError e) {
  switch (e) {
    case VantorAdsShowError::Unknown: return "UNKNOWN";
    case VantorAdsShowError::NotInitialized: return "NOT_INITIALIZED";
    case VantorAdsShowError::NotReady: return "NOT_READY";
    case VantorAdsShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
    case VantorAdsShowError::InvalidArgument: return "INVALID_ARGUMENT";
    case VantorAdsShowError::NoConnection: return "NO_CONNECTION";
    case VantorAdsShowError::AlreadyShowing: return "ALREADY_SHOWING";
    case VantorAdsShowError::InternalError: return "INTERNAL_ERROR";
  }
  return "UNKNOWN";
}

const char* ToString(VantorAdsShowCompletionState s) {
  switch (s) {
    case VantorAdsShowCompletionState::Completed: return "COMPLETED";
    case VantorAdsShowCompletionState::Skipped: return "SKIPPED";
    case VantorAdsShowCompletionState::Unknown: return "UNKNOWN";
  }
  return "UNKNOWN";
}

VantorAdsClient::VantorAdsClient(World& world, uint64_t seed, double workShare)
    : world_(world), random_(seed ^ 0x5eed'ad02ull), worker_(workShare) {}

// Defined here because the header only forward-declares VideoAdOverlay, and unique_ptr needs the
// complete type to delete it.
VantorAdsClient::~VantorAdsClient() = default;

void VantorAdsClient::Forget(const void* listener) { forgotten_->push_back(listener); }

void VantorAdsClient::Report(const void* listener, double delay, std::function<void()> report) {
  worker_.Post(world_.time().realtimeSinceStartup, delay,
               [listener, forgotten = forgotten_, report = std::move(report)] {
                 // The list is searched at delivery, not at posting, so a Forget made while the
                 // report waits still stops it. The closure shares ownership of the list, and the
                 // search compares the listener only as an address.
                 if (std::find(forgotten->begin(), forgotten->end(), listener) == forgotten->end()) report();
               });
}

double VantorAdsClient::LoadDelay() { return random_.Range(settings.loadSecondsMin, settings.loadSecondsMax); }

void VantorAdsClient::Initialize(const std::string& gameId, bool testMode, IVantorAdsInitializationListener* listener) {
  if (initialized_ || initializing_) return;
  testMode_ = testMode;
  // An empty identifier fails without using up a random draw.
  const bool failed = gameId.empty() || random_.Value() < settings.failureRate;
  initializing_ = !failed;
  Report(listener, LoadDelay(), [this, listener, failed, noId = gameId.empty()] {
    initializing_ = false;
    if (failed) {
      listener->OnInitializationFailed(
          noId ? VantorAdsInitializationError::InvalidArgument : VantorAdsInitializationError::InternalError,
          noId ? "No game identifier" : "Could not reach the ad server");
      return;
    }
    initialized_ = true;
    listener->OnInitializationComplete();
  });
}

void VantorAdsClient::Load(const std::string& placementId, IVantorAdsLoadListener* listener) {
  const double delay = LoadDelay();
  if (!initialized_) {
    Report(listener, delay, [listener, placementId] {
      listener->OnVantorAdsFailedToLoad(placementId, VantorAdsLoadError::Initialization, "Not initialized");
    });
    return;
  }
  const bool failed = random_.Value() < settings.failureRate;
  // fillRate applies only to requests that did not fail: with a failureRate of 0.1 and a fillRate
  // of 0.8, about 0.9 * 0.8 = 72% load, given uniform draws from 0 to 1.
  const bool filled = !failed && random_.Value() < settings.fillRate;
  Report(listener, delay, [this, listener, placementId, failed, filled] {
    if (failed) {
      listener->OnVantorAdsFailedToLoad(placementId, VantorAdsLoadError::Timeout, "Request timed out");
    } else if (!filled) {
      listener->OnVantorAdsFailedToLoad(placementId, VantorAdsLoadError::NoFill, "No fill for " + placementId);
    } else {
      // Readiness is recorded at delivery, so a Show made before the report cannot use this load.
      // Loading a placement twice leaves one entry, good for one show.
      if (std::find(loaded_.begin(), loaded_.end(), placementId) == loaded_.end()) loaded_.push_back(placementId);
      listener->OnVantorAdsAdLoaded(placementId);
    }
  });
}

void VantorAdsClient::Show(const std::string& placementId, IVantorAdsShowListener* listener) {
  auto fail = [&](VantorAdsShowError error, std::string message) {
    Report(listener, 0, [listener, placementId, error, message] {
      listener->OnVantorAdsShowFailure(placementId, error, message);
    });
  };
  if (!initialized_) return fail(VantorAdsShowError::NotInitialized, "Not initialized");
  if (overlay_ && overlay_->open()) return fail(VantorAdsShowError::AlreadyShowing, "A video is showing");
  auto it = std::find(loaded_.begin(), loaded_.end(), placementId);
  if (it == loaded_.end()) return fail(VantorAdsShowError::NotReady, "Placement " + placementId + " is not ready");
  // The video is used up before the player-error draw, so a show that fails there also needs a new
  // Load.
  loaded_.erase(it);
  if (random_.Value() < settings.failureRate) return fail(VantorAdsShowError::VideoPlayerError, "Video player error");
  Report(listener, 0, [listener, placementId] { listener->OnVantorAdsShowStart(placementId); });
  VideoAdOverlay::Events events;
  events.clicked = [this, listener, placementId] {
    Report(listener, 0, [listener, placementId] { listener->OnVantorAdsShowClick(placementId); });
  };
  events.closed = [this, listener, placementId](bool watched) {
    const auto state = watched ? VantorAdsShowCompletionState::Completed : VantorAdsShowCompletionState::Skipped;
    // This runs inside the overlay's Close. Posting keeps the listener from being called there,
    // where a new Show would replace the overlay while its method is still executing.
    Report(listener, 0, [listener, placementId, state] { listener->OnVantorAdsShowComplete(placementId, state); });
  };
  // An overlay replaced here is already closed, as checked above, so its destructor leaves alone
  // the time scale that the new one has just set to 0.
  overlay_ = std::make_unique<VideoAdOverlay>(world_, kNetworkName, settings.videoSeconds, std::move(events));
}

void VantorAdsClient::PollInput(World& world) {
  if (overlay_) overlay_->Update();
  // Reports are timed on the real clock, the one they were posted with, so they still arrive while
  // an open overlay holds game time at zero.
  worker_.Deliver(world.time().realtimeSinceStartup);
}

}  // namespace engine
