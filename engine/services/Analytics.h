#pragma once
// The analytics client: each event is one JSON object on its own line of
// analytics.jsonl in the data folder, appended and flushed at once, so a
// killed process loses nothing it reported. Every line carries a sequence
// number (from 1 in each run) and, given a world, its frame and clocks.
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "engine/core/Fields.h"
#include "engine/core/Service.h"

namespace engine {

class World;

class Analytics : public Service {
 public:
  ServiceSlot slot() const override { return ServiceSlot::Analytics; }
  enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
  enum class AdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };

  explicit Analytics(const World* world = nullptr);
  ~Analytics() override;

  // Opens the file; an event sent before this opens it too.
  void Initialize();
  void ProgressionStart(std::string_view name);
  void ProgressionComplete(std::string_view name);
  void DesignEvent(std::string_view name);
  void AdEvent(AdAction action, AdType type, std::string_view network, std::string_view placement);

  long eventCount() const { return sequence_; }
  const std::filesystem::path& file() const { return path_; }

  static const char* Name(AdAction a);
  static const char* Name(AdType t);

 private:
  bool Open();
  void Write(nlohmann::ordered_json event);

  const World* world_;
  std::filesystem::path path_;
  std::FILE* out_ = nullptr;
  bool failed_ = false;
  bool writeFailed_ = false;
  bool initialized_ = false;
  long sequence_ = 0;
};

}  // namespace engine
