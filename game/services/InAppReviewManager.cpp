/*
 * Asks the store for a review through a routine that first requests the review flow and then
 * launches it, with the number of asks kept in the preference store.
 */
#include "game/services/InAppReviewManager.h"

#include "engine/core/Fields.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/ReviewService.h"

using namespace engine;

void InAppReviewManager::Start() {
  prefs_ = world().GetService<PrefStore>();
  service_ = world().GetService<ReviewService>();
  if (!prefs_ || !service_)
    throw ContentError(gameObject().Path() + ": InAppReviewManager needs the preference store and the review service");
  // While one instance is registered, a later one still fetches its services but does not take its
  // place.
  if (!instance_) {
    instance_ = this;
    world().DontDestroyOnLoad(gameObject());
  }
}

void InAppReviewManager::AskForReview() {
  const int count = prefs_->GetInt(kAskedKey, 0);
  // With the default cap of 3, stored counts 0, 1 and 2 pass and 3 is refused.
  if (count >= totalRequestCap) {
    Log::Info("Requests count exceeded...");
    return;
  }
  StartRoutine(AskForReviewSequence());
  prefs_->SetInt(kAskedKey, count + 1);
  prefs_->Save();
}

Routine InAppReviewManager::AskForReviewSequence() {
  std::unique_ptr<ReviewManager> manager = service_->CreateReviewManager();
  ReviewFlowRequest request = manager->RequestReviewFlow();
  co_await request.operation();
  // An error ends the routine quietly; the ask stays counted, since nothing here takes it back.
  if (request.error() != ReviewErrorCode::NoError) co_return;
  AsyncOperation launch = manager->LaunchReviewFlow(request.GetResult());
  co_await launch;
}

void InAppReviewManager::Fields(FieldVisitor& v) { v("totalRequestCap", totalRequestCap); }
