#include "engine/services/Analytics.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"

namespace engine {

Analytics::Analytics(const World* world) : world_(world) {}

Analytics::~Analytics() {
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
  if (Open()) Log::Info("Analytics: writing " + path_.string());
}

bool Analytics::Open() {
  if (out_) return true;
  if (failed_) return false;
  // The data folder is read here, not at construction: it is set from the command line.
  path_ = Paths::DataDir() / "analytics.jsonl";
  out_ = std::fopen(path_.c_str(), "ab");
  if (!out_) {
    failed_ = true;
    Log::Error("Analytics: cannot open " + path_.string() + " (" + std::strerror(errno) + "); events are dropped");
    return false;
  }
  return true;
}

void Analytics::Write(nlohmann::ordered_json event) {
  nlohmann::ordered_json line;
  line["seq"] = ++sequence_;
  if (world_) {
    const Time& t = world_->time();
    line["frame"] = t.frameCount;
    line["time"] = t.time;
    line["realtime"] = t.realtimeSinceStartup;
  }
  for (auto it = event.begin(); it != event.end(); ++it) line[it.key()] = std::move(it.value());
  if (!Open()) return;
  // Names come from game code; bad UTF-8 must not cost the event or the line.
  const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  const bool ok = std::fwrite(text.data(), 1, text.size(), out_) == text.size() && std::fflush(out_) == 0;
  if (!ok && !writeFailed_) {
    writeFailed_ = true;
    Log::Error("Analytics: writing " + path_.string() + " failed (" + std::strerror(errno) + ")");
  }
}

void Analytics::ProgressionStart(std::string_view name) {
  Write({{"event", "progression"}, {"status", "start"}, {"name", std::string(name)}});
}

void Analytics::ProgressionComplete(std::string_view name) {
  Write({{"event", "progression"}, {"status", "complete"}, {"name", std::string(name)}});
}

void Analytics::DesignEvent(std::string_view name) { Write({{"event", "design"}, {"name", std::string(name)}}); }

void Analytics::AdEvent(AdAction action, AdType type, std::string_view network, std::string_view placement) {
  Write({{"event", "ad"},
         {"action", Name(action)},
         {"adType", Name(type)},
         {"network", std::string(network)},
         {"placement", std::string(placement)}});
}

}  // namespace engine
