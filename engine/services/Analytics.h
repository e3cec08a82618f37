#pragma once
// The analytics client: each event is one JSON object on its own line of
// analytics.jsonl in the data folder. Every line carries a sequence number
// (from 1 in each run) and, given a world, its frame and clocks.
//
// As a real client does, the frame only queues an event; a worker, started
// with the service, writes the queue to the file in batches (every
// kBatchSeconds, or at Flush) and opens it for the first, so the frame makes
// no system call for it. Nothing queued is lost on a clean
// end: Flush and the destructor write everything, in order. A killed
// process loses at most the last batch.
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Service.h"

namespace engine {

class World;

class Analytics final : public Service {
 public:
  ServiceSlot slot() const override { return ServiceSlot::Analytics; }
  enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
  enum class AdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };
  static constexpr double kBatchSeconds = 0.25;

  explicit Analytics(const World* world = nullptr);
  ~Analytics() override;  // writes what is queued

  // Names the file in the data folder; an event sent before this does it too.
  void Initialize();
  void ProgressionStart(std::string_view name);
  void ProgressionComplete(std::string_view name);
  void DesignEvent(std::string_view name);
  void AdEvent(AdAction action, AdType type, std::string_view network, std::string_view placement);
  // Returns once every event sent so far is in the file (or dropped after a reported error).
  void Flush();

  long eventCount() const { return sequence_; }
  const std::filesystem::path& file() const { return path_; }

  static const char* Name(AdAction a);
  static const char* Name(AdType t);

 private:
  struct Queued {
    long seq;
    bool timed;
    long frame;
    double time, realtime;
    nlohmann::ordered_json event;
  };
  void Start();
  void Send(nlohmann::ordered_json event);
  void Run();
  void WriteBatch(std::vector<Queued>& batch);
  bool Open();
  void ReportErrors();

  const World* world_;
  long sequence_ = 0;  // frame thread only
  bool initialized_ = false;
  bool started_ = false;        // path_ is set
  std::filesystem::path path_;  // set before the first event is queued

  // The worker's alone.
  std::FILE* out_ = nullptr;
  bool failed_ = false;
  bool writeFailed_ = false;

  std::mutex mutex_;  // guards everything below
  std::condition_variable wake_;     // the worker waits on it
  std::condition_variable written_;  // Flush waits on it
  std::vector<Queued> queue_;
  long done_ = 0;  // the last sequence number written or dropped
  bool flushAsked_ = false;
  bool stop_ = false;
  std::vector<std::string> errors_;  // the worker's, logged on the frame thread
  std::thread worker_;
};

}  // namespace engine
