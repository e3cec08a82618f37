#pragma once
// Asks the store's review service for its rating dialog, at most
// totalRequestCap times per installation. The count is stored (and saved)
// before the service answers, so a run killed meanwhile still counts it.
#include "engine/core/Component.h"

namespace engine {
class PrefStore;
class ReviewService;
}  // namespace engine

class InAppReviewManager : public engine::Component {
 public:
  static InAppReviewManager* Instance() { return instance_.get(); }
  static void SetInstance(InAppReviewManager* m) { instance_ = m; }

  int totalRequestCap = 3;

  void AskForReview();

  void Start() override;
  void Fields(engine::FieldVisitor& v) override;

  static constexpr const char* kAskedKey = "IN_APP_REVIEW_ASKED";

 private:
  engine::Routine AskForReviewSequence();

  static inline engine::Ref<InAppReviewManager> instance_;
  engine::PrefStore* prefs_ = nullptr;
  engine::ReviewService* service_ = nullptr;
};
