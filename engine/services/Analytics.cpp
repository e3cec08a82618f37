#include "engine/services/Analytics.h"

#include <cerrno>
#include <cstring>
#include <chrono>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"

namespace engine {

// The worker starts with the service, not with the first event: a thread's
// start would cost the frame that sends it more than the event.
Analytics::Analytics(const World* world) : world_(world), worker_([this] { Run(); }) {}

Analytics::~Analytics() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  worker_.join();
  ReportErrors();
  if (out_) std::fclose(out_);
}

const char* Analytics::Name(AdAction a) {
  switch (a) {
    case AdAction::Clicked: return "Clicked";
    case AdAction::Show: return "Show";
    case AdAction::FailedShow: return "FailedShow";
    case AdAction::RewardReceived: return "RewardReceived";
    case AdAction::Request: return "Request";
    case AdAction::Loaded: return "Loaded";
  }
  return "?";
}

const char* Analytics::Name(AdType t) {
  switch (t) {
    case AdType::Video: return "Video";
    case AdType::RewardedVideo: return "RewardedVideo";
    case AdType::Playable: return "Playable";
    case AdType::Interstitial: return "Interstitial";
    case AdType::OfferWall: return "OfferWall";
    case AdType::Banner: return "Banner";
  }
  return "?";
}

void Analytics::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  Start();
  Log::Info("Analytics: writing " + path_.string());
}

void Analytics::Start() {
  if (started_) return;
  started_ = true;
  // The data folder is read here, not at construction: it is set from the
  // command line. The worker reads it only for a batch sent after this.
  path_ = Paths::DataDir() / "analytics.jsonl";
}

bool Analytics::Open() {
  if (out_) return true;
  if (failed_) return false;
  out_ = std::fopen(path_.c_str(), "ab");
  if (!out_) {
    failed_ = true;
    const std::string why = std::strerror(errno);
    std::lock_guard lock(mutex_);
    errors_.push_back("Analytics: cannot open " + path_.string() + " (" + why + "); events are dropped");
    return false;
  }
  return true;
}

void Analytics::ReportErrors() {
  std::vector<std::string> errors;
  {
    std::lock_guard lock(mutex_);
    errors.swap(errors_);
  }
  for (const std::string& e : errors) Log::Error(e);
}

void Analytics::Send(nlohmann::ordered_json event) {
  // Once; from then on an event is a push under an uncontended lock.
  Start();
  Queued q{++sequence_, world_ != nullptr, 0, 0, 0, std::move(event)};
  if (world_) {
    const Time& t = world_->time();
    q.frame = t.frameCount;
    q.time = t.time;
    q.realtime = t.realtimeSinceStartup;
  }
  bool hasErrors;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(q));
    hasErrors = !errors_.empty();
  }
  if (hasErrors) ReportErrors();
}

void Analytics::Flush() {
  {
    std::unique_lock lock(mutex_);
    flushAsked_ = true;
    wake_.notify_one();
    written_.wait(lock, [&] { return done_ >= sequence_; });
  }
  ReportErrors();
}

void Analytics::Run() {
  // The file is the worker's alone, opened for the first batch.
  std::vector<Queued> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Woken by the clock, not by each event: notifying would be a system call on the frame.
    wake_.wait_for(lock, std::chrono::duration<double>(kBatchSeconds), [&] { return stop_ || flushAsked_; });
    flushAsked_ = false;
    const bool last = stop_;
    batch.swap(queue_);
    if (!batch.empty()) {
      const long upTo = batch.back().seq;
      lock.unlock();
      WriteBatch(batch);
      batch.clear();
      lock.lock();
      done_ = upTo;
    }
    written_.notify_all();
    if (last && queue_.empty()) return;
  }
}

void Analytics::WriteBatch(std::vector<Queued>& batch) {
  if (!Open()) return;
  std::string text;
  for (Queued& q : batch) {
    nlohmann::ordered_json line;
    line["seq"] = q.seq;
    if (q.timed) {
      line["frame"] = q.frame;
      line["time"] = q.time;
      line["realtime"] = q.realtime;
    }
    for (auto it = q.event.begin(); it != q.event.end(); ++it) line[it.key()] = std::move(it.value());
    // Names come from game code; bad UTF-8 must not cost the event or the line.
    text += line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text += '\n';
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), out_) == text.size() && std::fflush(out_) == 0;
  if (!ok && !writeFailed_) {
    writeFailed_ = true;
    const std::string why = std::strerror(errno);
    std::lock_guard errorLock(mutex_);
    errors_.push_back("Analytics: writing " + path_.string() + " failed (" + why + ")");
  }
}

void Analytics::ProgressionStart(std::string_view name) {
  Send({{"event", "progression"}, {"status", "start"}, {"name", std::string(name)}});
}

void Analytics::ProgressionComplete(std::string_view name) {
  Send({{"event", "progression"}, {"status", "complete"}, {"name", std::string(name)}});
}

void Analytics::DesignEvent(std::string_view name) { Send({{"event", "design"}, {"name", std::string(name)}}); }

void Analytics::AdEvent(AdAction action, AdType type, std::string_view network, std::string_view placement) {
  Send({{"event", "ad"},
         {"action", Name(action)},
         {"adType", Name(type)},
         {"network", std::string(network)},
         {"placement", std::string(placement)}});
}

}  // namespace engine
