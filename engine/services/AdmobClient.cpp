/*
 * Carries a rewarded ad from request to events. Load and Show settle what will happen at once,
 * then Report posts each event to the worker as an answer, so handlers run from PollInput and not
 * inside the LoadAd or Show call. A filled load sets loaded_, which Show requires and uses up.
 */
#include "engine/services/AdmobClient.h"

#include "engine/core/World.h"
#include "engine/services/VideoAdOverlay.h"

namespace engine {

RewardedAd::RewardedAd(AdmobClient& client, std::string adUnitId)
    : client_(client), adUnitId_(std::move(adUnitId)) {}

RewardedAd::~RewardedAd() = default;

void RewardedAd::LoadAd(const AdRequest&) {
  ++loads_;
  client_.Load(*this);
}

bool RewardedAd::IsLoaded() const { return loaded_; }

void RewardedAd::Show() {
  if (loaded_) client_.Show(*this);
}

// ReviewService mixes in another constant, so one seed reaches the two Random streams as different
// values.
AdmobClient::AdmobClient(World& world, uint64_t seed, double workShare)
    : world_(world), random_(seed ^ 0x5eed'ad01ull), worker_(workShare) {}

AdmobClient::~AdmobClient() = default;

// The answer holds a plain pointer beside a weak reference to alive_, which goes away with the ad.
// The check comes first, so the pointer is not used after the ad is deleted.
void AdmobClient::Report(RewardedAd& ad, double delay, std::function<void(RewardedAd&)> report) {
  RewardedAd* target = &ad;
  worker_.Post(world_.time().realtimeSinceStartup, delay,
               [target, alive = std::weak_ptr<char>(ad.alive_), report = std::move(report)] {
                 if (!alive.expired()) report(*target);
               });
}

void AdmobClient::Load(RewardedAd& ad) {
  // The outcome and the wait are drawn now, on the frame thread, from the
  // client's own stream: the worker's timing never decides them.
  const float roll = random_.Value();
  const double delay = random_.Range(settings.loadSecondsMin, settings.loadSecondsMax);
  const bool invalid = ad.adUnitId().empty();
  const bool failed = roll < settings.failureRate;
  // A failed load skips this draw. With failureRate 0.2, a roll of 0.1 fails and takes no fill
  // value, while 0.5 goes on to draw one. Reordering the draws would change what a given seed
  // produces.
  const bool filled = !failed && random_.Value() < settings.fillRate;
  Report(ad, delay, [invalid, failed, filled](RewardedAd& a) {
    // An empty identifier wins over the drawn outcome, but the draws were made all the same.
    if (invalid) {
      a.OnAdFailedToLoad.Fire(AdError{1, "Invalid request: no ad unit identifier"});
    } else if (failed) {
      a.OnAdFailedToLoad.Fire(AdError{2, "Network error"});
    } else if (!filled) {
      a.OnAdFailedToLoad.Fire(AdError{3, "No fill"});
    } else {
      // Set before the event fires, so a handler may call Show straight away.
      a.loaded_ = true;
      a.OnAdLoaded.Fire();
    }
  });
}

void AdmobClient::Show(RewardedAd& ad) {
  ad.loaded_ = false;  // a shown video is used up
  RewardedAd* target = &ad;
  std::weak_ptr<char> alive = ad.alive_;
  // Posted before the overlay exists, so opening has the lower number and comes ahead of a reward
  // or close due at the same moment.
  Report(ad, 0, [](RewardedAd& a) { a.OnAdOpening.Fire(); });
  VideoAdOverlay::Events events;
  events.finished = [this, target, alive] {
    // Checked here because Report reads the ad itself; Report's own check covers a deletion
    // between now and delivery.
    if (!alive.expired()) Report(*target, 0, [](RewardedAd& a) { a.OnUserEarnedReward.Fire(Reward{10, "coins"}); });
  };
  events.closed = [this, target, alive](bool) {
    if (!alive.expired()) Report(*target, 0, [](RewardedAd& a) { a.OnAdClosed.Fire(); });
  };
  overlay_ = std::make_unique<VideoAdOverlay>(world_, kNetworkName, settings.videoSeconds, std::move(events));
}

void AdmobClient::PollInput(World& world) {
  // The overlay goes first, so an event it raises here, posted with no delay, can go out in the
  // Deliver below.
  if (overlay_) overlay_->Update();
  worker_.Deliver(world.time().realtimeSinceStartup);
}

}  // namespace engine
