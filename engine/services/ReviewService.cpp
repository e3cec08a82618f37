/*
 * Plays the store's two-step review flow: Request hands out a token or an error after a drawn
 * delay, and Launch shows a dialog for information that carries a token. ReviewManager only
 * forwards to the service. Operations complete through the worker, from PollInput, and never
 * inside the call that returned them. launchOpen_ allows one dialog at a time, from Launch until
 * CloseDialog.
 */
#include "engine/services/ReviewService.h"

#include "engine/core/World.h"
#include "engine/services/OverlayWidgets.h"
#include "engine/widgets/Text.h"

namespace engine {

const char* ToString(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::NetworkError: return "NetworkError";
    case ReviewErrorCode::PlayStoreNotFound: return "PlayStoreNotFound";
    case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
    case ReviewErrorCode::InternalError: return "InternalError";
  }
  // Reached only by a value outside the enum; with no default case, compilers can warn when a new
  // code is left out above.
  return "InternalError";
}

ReviewFlowRequest ReviewManager::RequestReviewFlow() { return service_.Request(); }

AsyncOperation ReviewManager::LaunchReviewFlow(const PlayReviewInfo& info) { return service_.Launch(info); }

ReviewService::ReviewService(World& world, uint64_t seed, double workShare)
    : world_(world), random_(seed ^ 0x5eed'4e71ull), worker_(workShare) {}

ReviewService::~ReviewService() = default;

SceneObject* ReviewService::dialog() const { return dialog_.get(); }

ReviewFlowRequest ReviewService::Request() {
  ReviewFlowRequest request;
  // Outcome and delay are both drawn for every request, so a failure does not shift the draws of
  // later ones.
  const bool failed = random_.Value() < failureRate;
  const double delay = random_.Range(requestSecondsMin, requestSecondsMax);
  const std::string token = "review-" + std::to_string(nextToken_++);
  // The answer and the returned request point to the same state, which is how the result reaches
  // the caller.
  auto state = request.state_;
  worker_.Post(world_.time().realtimeSinceStartup, delay, [state, failed, token] {
    if (failed) state->error = ReviewErrorCode::NetworkError;
    else state->info.token = token;
    // Comes last, so whoever waits on the operation finds the error or token already in place.
    state->op.Complete();
  });
  return request;
}

AsyncOperation ReviewService::Launch(const PlayReviewInfo& info) {
  AsyncOperation op;
  // A refused launch returns an operation that completes just as after a dialog, so it does not
  // tell the caller whether one was shown; dialogsShown_ counts only real ones.
  if (info.token.empty() || launchOpen_) {
    // Bad information, or a dialog already up: the store shows nothing.
    worker_.Post(world_.time().realtimeSinceStartup, 0, [op]() mutable { op.Complete(); });
    return op;
  }
  // Kept for CloseDialog, which completes it once a button is pressed.
  launch_ = op;
  launchOpen_ = true;
  ++dialogsShown_;
  SceneObject& root = overlay::MakeRoot(world_, "ReviewDialog", {0, 0, 0, 0.55f});
  dialog_ = &root;
  SceneObject& card = overlay::MakePanel(root, "Card", {0, 0}, {880, 620}, {0.97f, 0.97f, 0.98f, 1}, 40);
  overlay::MakeLabel(card, "Title", {0, 200}, {820, 90}, "Enjoying Zandrel?", 64, {0.12f, 0.12f, 0.16f, 1});
  overlay::MakeLabel(card, "Prompt", {0, 110}, {820, 70}, "Tap a star to rate it on the store.", 40,
                     {0.35f, 0.35f, 0.4f, 1});
  // The buttons belong to the world and may outlast this service, so each click checks this before
  // touching it.
  auto alive = std::weak_ptr<char>(alive_);
  // The centres run -320, -160, 0, 160, 320, which leaves 30 units between stars 130 wide. Every
  // star only closes the dialog; which one was tapped is not passed on.
  for (int i = 1; i <= 5; ++i)
    overlay::MakeButton(card, "ReviewStar" + std::to_string(i), {-320 + (i - 1) * 160.f, -20}, {130, 130}, "\u2605",
                        {0.98f, 0.74f, 0.12f, 1}, [this, alive] {
                          if (!alive.expired()) CloseDialog();
                        });
  overlay::MakeButton(card, kNotNowButton, {0, -210}, {360, 110}, "Not now", {0.55f, 0.57f, 0.62f, 1},
                      [this, alive] {
                        if (!alive.expired()) CloseDialog();
                      });
  return op;
}

void ReviewService::CloseDialog() {
  // A second press after the dialog has closed stops here, so the operation is not completed
  // twice.
  if (!launchOpen_) return;
  launchOpen_ = false;
  // dialog_ may be empty if the object was destroyed elsewhere; the flow must still end.
  if (dialog_) world_.Destroy(*dialog_);
  // The flow ends on the next delivery, as the store reports it.
  AsyncOperation op = launch_;
  worker_.Post(world_.time().realtimeSinceStartup, 0, [op]() mutable { op.Complete(); });
}

void ReviewService::PollInput(World& world) { worker_.Deliver(world.time().realtimeSinceStartup); }

}  // namespace engine
