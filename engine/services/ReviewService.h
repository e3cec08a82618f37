#pragma once
// Stand-in of the app store's in-app review service, shaped as the real
// one: a review manager requests a review flow (an operation that finishes
// later with an error code or the review information) and then launches
// the flow with that information (an operation that finishes when the
// dialog is gone; its outcome is not reported). The request takes a while
// on a worker thread and can fail; the launch shows the store's rating
// dialog over the game (five stars and "Not now"). Answers arrive on the
// frame thread only.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Service.h"
#include "engine/services/AdWorker.h"

namespace engine {

class ReviewService;
class SceneObject;

enum class ReviewErrorCode { NoError, NetworkError, PlayStoreNotFound, InvalidRequest, InternalError };
const char* ToString(ReviewErrorCode code);

struct PlayReviewInfo {
  std::string token;
};

// A request's operation: wait on operation(); then read error() or info().
class ReviewFlowRequest {
 public:
  AsyncOperation operation() const { return state_->op; }
  bool isDone() const { return state_->op.isDone(); }
  ReviewErrorCode error() const { return state_->error; }
  const PlayReviewInfo& GetResult() const { return state_->info; }

 private:
  friend class ReviewService;
  struct State {
    AsyncOperation op;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    PlayReviewInfo info;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class ReviewManager {
 public:
  explicit ReviewManager(ReviewService& service) : service_(service) {}
  ReviewFlowRequest RequestReviewFlow();
  AsyncOperation LaunchReviewFlow(const PlayReviewInfo& info);

 private:
  ReviewService& service_;
};

class ReviewService final : public Service {
 public:
  ReviewService(World& world, uint64_t seed, double workShare);
  ~ReviewService() override;

  float failureRate = 0;
  float requestSecondsMin = 0.2f, requestSecondsMax = 0.5f;
  bool settingsFixed = false;  // by the command line

  std::unique_ptr<ReviewManager> CreateReviewManager() { return std::make_unique<ReviewManager>(*this); }

  // The dialog on screen, or null; the stars it offers are named "ReviewStar1".."ReviewStar5".
  SceneObject* dialog() const;
  int dialogsShown() const { return dialogsShown_; }
  static constexpr const char* kNotNowButton = "ReviewNotNow";

  void PollInput(World& world) override;
  AdWorker& worker() { return worker_; }

 private:
  friend class ReviewManager;
  ReviewFlowRequest Request();
  AsyncOperation Launch(const PlayReviewInfo& info);
  void CloseDialog();

  World& world_;
  Random random_;
  AdWorker worker_;
  uint64_t nextToken_ = 1;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
  Ref<SceneObject> dialog_;
  AsyncOperation launch_;
  bool launchOpen_ = false;
  int dialogsShown_ = 0;
};

}  // namespace engine
