/*
 * Turns a mode name into load odds and times, or nullopt for a name it does not know.
 */
#include "engine/services/AdNetworkSettings.h"

namespace engine {

std::optional<AdNetworkSettings> AdNetworkSettings::ForMode(std::string_view mode) {
  AdNetworkSettings s;
  if (mode == "always") return s;
  if (mode == "never") {
    s.fillRate = 0;
    return s;
  }
  // AdmobClient rolls fill only for loads that did not fail, so 0.8 * 0.6, about 48 in 100, bring
  // a video.
  if (mode == "flaky") {
    s.fillRate = 0.6f;
    s.failureRate = 0.2f;
    s.loadSecondsMax = 1.5f;
    return s;
  }
  return std::nullopt;
}

}  // namespace engine
