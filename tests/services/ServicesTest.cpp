// The analytics file, the haptics fallback and the stand-ins' worker.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/core/Paths.h"
#include "engine/services/AdWorker.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// A line that does not parse fails the test, but reading goes on; nothing is added for it, so the
// callers' size checks fail as well. A missing file gives an empty list.
std::vector<Json> ReadLines(const std::filesystem::path& file) {
  std::vector<Json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_NO_THROW(out.push_back(Json::parse(line))) << line;
  }
  return out;
}

TEST(AnalyticsFile, OneValidObjectPerEventInOrderOnDiskAtFlush) {
  TestWorld tw;
  auto& a = tw->AddService(std::make_unique<Analytics>(&tw.world()));
  a.Initialize();
  // Three frames run before the first event and two more after it, which gives the frames 3 and 5
  // expected below; the last four events share frame 5.
  tw.Step(3);
  a.ProgressionStart("7");
  tw.Step(2);
  a.DesignEvent("TryAgain7");
  a.AdEvent(Analytics::AdAction::RewardReceived, Analytics::AdType::RewardedVideo, "Coins", "Rewarded");
  a.ProgressionComplete("7");
  // Neither \xff nor \xfe can occur in UTF-8, so each byte becomes one U+FFFD (EF BF BD). The
  // newline has to be escaped in the file, or ReadLines would see the event as two broken lines.
  a.DesignEvent("bad \xff\xfe \"quoted\"\nline");

  // Read while the service still lives: after Flush every event is on disk.
  a.Flush();
  const auto file = tw.dataDir() / "analytics.jsonl";
  EXPECT_EQ(a.file(), file);
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["seq"], i + 1);
  EXPECT_EQ(lines[0]["event"], "progression");
  EXPECT_EQ(lines[0]["status"], "start");
  EXPECT_EQ(lines[0]["name"], "7");
  EXPECT_EQ(lines[0]["frame"], 3);
  EXPECT_DOUBLE_EQ(lines[0]["realtime"].get<double>(), 3 * tw.frameDt());
  EXPECT_EQ(lines[1]["frame"], 5);
  EXPECT_EQ(lines[1]["event"], "design");
  EXPECT_EQ(lines[1]["name"], "TryAgain7");
  // The two clock values are copied from the line under test, so the comparison checks the other
  // keys exactly and fails on an extra one.
  EXPECT_EQ(lines[2], Json::parse(R"({"seq": 3, "frame": 5, "time": )" + lines[2]["time"].dump() +
                                  R"(, "realtime": )" + lines[2]["realtime"].dump() +
                                  R"(, "event": "ad", "action": "RewardReceived", "adType": "RewardedVideo",
                                     "network": "Coins", "placement": "Rewarded"})"));
  EXPECT_EQ(lines[3]["status"], "complete");
  EXPECT_EQ(lines[4]["name"], "bad \xEF\xBF\xBD\xEF\xBF\xBD \"quoted\"\nline");  // replaced, not dropped
  EXPECT_EQ(a.eventCount(), 5);
}

TEST(AnalyticsFile, ARunAppendsAndCountsFromOneAgainWithoutAWorld) {
  TestWorld tw;
  {
    Analytics first;
    first.ProgressionStart("1");  // no Initialize: the event still counts
    first.ProgressionStart("2");
  }
  {
    Analytics second;  // its end writes what it queued
    second.Initialize();
    second.ProgressionStart("3");
  }
  const auto lines = ReadLines(tw.dataDir() / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["name"], "1");
  EXPECT_EQ(lines[2]["name"], "3");
  // Third line in the file but first event of its service: the numbering belongs to the object,
  // not to the file.
  EXPECT_EQ(lines[2]["seq"], 1);
  EXPECT_FALSE(lines[2].contains("frame"));
}

TEST(AnalyticsFile, AnUnwritableFolderIsOneErrorNotACrash) {
  TestWorld tw;
  // A plain file where the folder should be fails for root too, unlike a folder without write
  // permission.
  const auto blocker = tw.dataDir() / "not-a-folder";
  std::ofstream(blocker) << "x";
  Paths::SetDataDir(blocker);
  Analytics a;
  a.Initialize();
  a.DesignEvent("x");
  a.DesignEvent("y");
  a.Flush();
  EXPECT_EQ(tw.log().CountAt(LogLevel::Error), 1);
  // The folder setting is shared by the process, not owned by tw, so it is put back by hand.
  Paths::SetDataDir(tw.dataDir());
}

TEST(HapticsFallback, EveryImpactWithoutADeviceIsALogLine) {
  for (auto backend : {Haptics::Backend::Null, Haptics::Backend::Sdl}) {
    SCOPED_TRACE(backend == Haptics::Backend::Null ? "null" : "sdl");
    TestWorld tw;
    auto& h = tw->AddService(std::make_unique<Haptics>(backend));
    h.MediumImpact();  // before Initialize: no device yet
    h.Initialize();
    h.Initialize();
    // The skip returns from the whole test, not just this pass; Null comes first in the list and
    // is already checked by then.
    if (backend == Haptics::Backend::Sdl && h.hasDevice()) GTEST_SKIP() << "this machine has a rumble device";
    h.MediumImpact();
    h.MediumImpact();
    EXPECT_EQ(h.impacts(), 3);
    EXPECT_EQ(tw.log().Count("Haptics: medium impact (no device)"), 1);  // once a run, not per impact
    EXPECT_EQ(tw.log().Count("Haptics: no rumble device; haptics are logged only"), 1);
    EXPECT_EQ(tw.log().CountAt(LogLevel::Warning) + tw.log().CountAt(LogLevel::Error), 0);
  }
}

}  // namespace

// An answer runs at the first delivery at or after its due moment, in due
// order, whether the worker finished long before or is still at work; only
// a real wait for the worker is counted as one.
TEST(AdWorker, AnswersRunAtTheirDueMomentAndOnlyRealWaitsAreCounted) {
  struct Case {
    const char* name;
    double workShare;
    bool workerDoneFirst;
  };
  for (const Case& c : {Case{"worked before delivery", 0.0, true}, Case{"worker still busy when due", 1.0, false}}) {
    AdWorker worker(c.workShare);
    double now = 0;
    std::vector<std::pair<int, double>> answered;
    // Posted in the opposite order to their due times, so post order cannot pass for due order.
    worker.Post(0, 0.05, [&] { answered.emplace_back(1, now); });
    worker.Post(0, 0.02, [&] { answered.emplace_back(2, now); });
    if (c.workerDoneFirst)
      while (worker.workedOnWorker() < 2) std::this_thread::yield();
    for (int i = 0; i <= 10; ++i) {
      // The callbacks read now by reference, so it is set before Deliver. The steps are simulated
      // and take almost no real time: with a share of 1.0 the worker is still asleep at 0.02, and
      // Deliver has to block.
      now = i * 0.01;
      worker.Deliver(now);
    }
    const std::vector<std::pair<int, double>> expected = {{2, 0.02}, {1, 0.05}};
    EXPECT_EQ(answered, expected) << c.name;
    EXPECT_EQ(worker.pending(), 0) << c.name;
    if (c.workerDoneFirst) EXPECT_EQ(worker.waitedSeconds(), 0) << c.name;
    else EXPECT_GT(worker.waitedSeconds(), 0.01) << c.name;  // the worker sleeps 70 ms in all
  }
}
