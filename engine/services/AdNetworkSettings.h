#pragma once
// How a stand-in ad network behaves: how often a load comes back with a
// video (fill), how often a request fails outright (a network error, also
// at initialisation and show), how long loads take and how long a video
// runs. The --ads option names three set-ups for both networks.
#include <optional>
#include <string_view>

namespace engine {

struct AdNetworkSettings {
  float fillRate = 1;
  float failureRate = 0;
  float loadSecondsMin = 0.25f;
  float loadSecondsMax = 0.6f;
  float videoSeconds = 5;

  // "always": every load fills; "never": none does; "flaky": some loads
  // come back empty and some requests fail. Nothing for another name.
  static std::optional<AdNetworkSettings> ForMode(std::string_view mode);
};

}  // namespace engine
