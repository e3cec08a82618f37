/*
 * Builds a full-screen panel that stops game time and counts down on the real clock until the
 * video is watched. Presses and the end of the countdown go out through the Events callbacks. The
 * owner must keep calling Update for the countdown to move, and the object outlives Close until
 * its owner destroys it.
 */
#include "engine/services/VideoAdOverlay.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/services/OverlayWidgets.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"

namespace engine {

VideoAdOverlay::VideoAdOverlay(World& world, const std::string& network, double seconds, Events events)
    : world_(world), events_(std::move(events)), endsAt_(world.time().realtimeSinceStartup + seconds),
      timeScale_(world.time().timeScale) {
  // A phone suspends the game behind a full-screen ad: game time stands
  // still (the multiplier arrow stays on the slot the player chose).
  world.time().SetTimeScale(0);
  SceneObject& root = overlay::MakeRoot(world, kRoot, {0.04f, 0.05f, 0.09f, 0.97f});
  root_ = &root;
  // The backdrop is the video: a press on it is a click on the ad.
  if (auto* backdrop = root.FindInHierarchy("Backdrop"))
    backdrop->GetComponent<Button>()->onClick.AddListener([this, alive = std::weak_ptr<char>(alive_)] {
      // alive is tested first: once the overlay is destroyed, open_ and events_ can no longer be
      // read.
      if (!alive.expired() && open_ && events_.clicked) events_.clicked();
    });
  SceneObject& screen = overlay::MakePanel(root, "Video", {0, 60}, {900, 620}, {0.16f, 0.42f, 0.86f, 1}, 36);
  overlay::MakeLabel(screen, "AdNetworkName", {0, 120}, {860, 150}, network, 110);
  overlay::MakeLabel(screen, "Kind", {0, -40}, {860, 90}, "Rewarded video", 60, {0.85f, 0.92f, 1, 1});
  countdown_ = &overlay::MakeLabel(root, "AdCountdown", {-260, 820}, {500, 110}, "", 64);
  close_ = &overlay::MakeButton(root, kCloseButton, {420, 820}, {150, 150}, "X", {0.3f, 0.3f, 0.34f, 1},
                      [this, alive = std::weak_ptr<char>(alive_)] {
                        if (!alive.expired()) Close();
                      });
  // Shows the first number at once. With seconds at 0 or less it marks the video watched and fires
  // finished before the constructor returns.
  Update();
}

VideoAdOverlay::~VideoAdOverlay() {
  // Skipped if Close has already restored the scale; the closed event is not sent from here.
  if (open_) world_.time().SetTimeScale(timeScale_);
  if (root_) world_.Destroy(*root_);
}

Button* VideoAdOverlay::closeButton() const { return close_.get(); }

double VideoAdOverlay::secondsLeft() const {
  return std::max(0.0, endsAt_ - world_.time().realtimeSinceStartup);
}

void VideoAdOverlay::Update() {
  if (!open_) return;
  if (!watched_ && secondsLeft() <= 0) {
    watched_ = true;
    if (countdown_) countdown_->SetText("Reward earned");
    if (events_.finished) events_.finished();
    return;
  }
  if (watched_) return;
  // Rounds up: opened at 12.0 for 5 seconds, at 14.3 there are 2.7 left and the text reads 3.
  const int left = static_cast<int>(std::ceil(secondsLeft()));
  if (left != shownSeconds_ && countdown_) {
    shownSeconds_ = left;
    countdown_->SetText("Reward in " + std::to_string(left));
  }
}

void VideoAdOverlay::Close() {
  if (!open_) return;
  // Cleared first so that a second press does nothing. The callback comes last, with game time
  // already restored, and gets watched_ as the last Update left it.
  open_ = false;
  world_.time().SetTimeScale(timeScale_);
  if (root_) world_.Destroy(*root_);
  if (events_.closed) events_.closed(watched_);
}

}  // namespace engine
