// The review prompt: the cap per installation, the count saved before the
// service answers (a run killed meanwhile keeps it), a failed request, and
// the store's dialog that the launch shows.
#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "game/services/InAppReviewManager.h"
#include "tests/ads/AdsFixture.h"

using namespace engine;

namespace {

// A world with an in-process preference store, the review service and one manager. A failureRate
// of 1 makes every request fail.
struct ReviewWorld {
  explicit ReviewWorld(float failureRate = 0) {
    auto& w = tw.world();
    w.AddService(std::make_unique<WidgetService>());
    prefs = &w.AddService(std::make_unique<PrefStore>());
    Zandrel::InstallOutsideClients(w, 1, true, "always");
    service = w.GetService<ReviewService>();
    service->failureRate = failureRate;
    manager = &w.CreateObject("Review").AddComponent<InAppReviewManager>();
    // One frame passes before a test uses the manager, so that it has a chance to wake.
    tw.Step();
  }
  testing_support::TestWorld tw;
  PrefStore* prefs = nullptr;
  ReviewService* service = nullptr;
  InAppReviewManager* manager = nullptr;
};

TEST(Review, TheCapCountsPromptsPerInstallation) {
  struct Case {
    int stored, cap;
    bool starts;
  };
  // Covers a count below the cap, one short of it, at it and past it, and a cap of zero that
  // refuses even the first prompt.
  for (auto [stored, cap, starts] : {Case{0, 3, true}, Case{2, 3, true}, Case{3, 3, false}, Case{5, 3, false},
                                     Case{0, 0, false}}) {
    ReviewWorld r;
    // Stored only after the manager has run a frame, so the manager must read the count when asked
    // and not rely on one read at the start.
    r.prefs->SetInt(InAppReviewManager::kAskedKey, stored);
    r.manager->totalRequestCap = cap;
    r.manager->AskForReview();
    const std::string at = std::to_string(stored) + " of " + std::to_string(cap);
    // Checked before any frame runs: AskForReview itself writes the new count, for example 2
    // becomes 3, and a refused prompt leaves 3 at 3.
    EXPECT_EQ(r.prefs->GetInt(InAppReviewManager::kAskedKey, -1), starts ? stored + 1 : stored) << at;
    EXPECT_EQ(r.tw.log().Contains("Requests count exceeded..."), !starts) << at;
    // Time for the service to answer; a refused prompt must still have no dialog by then.
    r.tw.StepSeconds(1);
    EXPECT_EQ(r.service->dialogsShown(), starts ? 1 : 0) << at;
  }
}

TEST(Review, TheLaunchShowsTheStoresDialogUntilItIsAnswered) {
  ReviewWorld r;
  r.manager->AskForReview();
  EXPECT_EQ(r.service->dialog(), nullptr) << "the request takes a while";
  r.tw.StepSeconds(0.6);
  SceneObject* dialog = r.service->dialog();
  ASSERT_NE(dialog, nullptr);
  for (const char* name : {"ReviewStar1", "ReviewStar5", ReviewService::kNotNowButton})
    EXPECT_NE(dialog->FindInHierarchy(name), nullptr) << name;
  dialog->FindInHierarchy(ReviewService::kNotNowButton)->GetComponent<Button>()->Click();
  r.tw.Step(2);
  EXPECT_EQ(r.service->dialog(), nullptr);
  // Two more prompts, then the cap.
  for (int i = 0; i < 3; ++i) r.manager->AskForReview();
  // One prompt from above and two from the loop make 3. The loop's last call is refused and logs
  // once, which pins the manager's own cap at 3, as this test never sets it.
  EXPECT_EQ(r.prefs->GetInt(InAppReviewManager::kAskedKey, -1), 3);
  EXPECT_EQ(r.tw.log().Count("Requests count exceeded..."), 1);
}

TEST(Review, AFailedRequestShowsNothingButStillCounts) {
  ReviewWorld r(1.f);
  r.manager->AskForReview();
  r.tw.StepSeconds(1);
  EXPECT_EQ(r.service->dialogsShown(), 0);
  // The fallback of -1 tells a missing key apart from a stored number.
  EXPECT_EQ(r.prefs->GetInt(InAppReviewManager::kAskedKey, -1), 1);
}

TEST(Review, ARunKilledDuringTheSequenceKeepsTheHigherCount) {
  testing_support::TempDir dir;
  // The folder is declared outside the block below, so the file outlives the world that writes it.
  const auto file = dir.path() / "prefs.sqlite";
  {
    testing_support::TestWorld tw;
    auto& w = tw.world();
    w.AddService(std::make_unique<PrefStore>(file)).SetInt(InAppReviewManager::kAskedKey, 1);
    Zandrel::InstallOutsideClients(w, 1, true, "always");
    auto& m = w.CreateObject("Review").AddComponent<InAppReviewManager>();
    tw.Step();
    m.AskForReview();
    tw.Step();  // the service has not answered; the world ends here
  }
  // A fresh store on the same file sees only what reached the disk: the 1 set beforehand, raised
  // by the single prompt.
  PrefStore after(file);
  EXPECT_EQ(after.GetInt(InAppReviewManager::kAskedKey, -1), 2);
}

TEST(Review, ASecondManagerDoesNotReplaceTheFirst) {
  ReviewWorld r;
  // Both managers live in the same world, and the second gets its own frame before the instance is
  // compared.
  auto& second = r.tw->CreateObject("Review2").AddComponent<InAppReviewManager>();
  r.tw.Step();
  EXPECT_EQ(InAppReviewManager::Instance(), r.manager);
  EXPECT_NE(InAppReviewManager::Instance(), &second);
}

}  // namespace
