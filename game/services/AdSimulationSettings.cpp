/*
 * Checks the scene's simulation values and copies them into the ad clients and the review service.
 * All values are validated before the first one is applied, so a bad scene value throws without
 * leaving the services half configured.
 */
#include "game/services/AdSimulationSettings.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/ContentError.h"
#include "engine/core/World.h"
#include "engine/services/AdmobClient.h"
#include "engine/services/ReviewService.h"
#include "engine/services/VantorAdsClient.h"

using namespace engine;

namespace {
// Fill and failure rates differ per network; the load and video times are shared by both.
void Apply(AdNetworkSettings& s, float fill, float failure, const AdSimulationSettings& from) {
  s.fillRate = fill;
  s.failureRate = failure;
  s.loadSecondsMin = from.loadSecondsMin;
  s.loadSecondsMax = from.loadSecondsMax;
  s.videoSeconds = from.videoSeconds;
}
}  // namespace

void AdSimulationSettings::Awake() {
  const std::string where = gameObject().Path() + ": AdSimulationSettings.";
  // The range test below is negated so that NaN, for which every comparison is false, is refused
  // as well.
  for (auto [name, rate] : {std::pair{"admobFillRate", admobFillRate}, {"admobFailureRate", admobFailureRate},
                            {"vantorFillRate", vantorFillRate}, {"vantorFailureRate", vantorFailureRate},
                            {"reviewFailureRate", reviewFailureRate}})
    if (!(rate >= 0 && rate <= 1)) throw ContentError(where + name + ": must be from 0 to 1");
  // Equal minimum and maximum are accepted, as is a load time of 0, but a video of 0 seconds is
  // not. NaN fails here too.
  if (!(loadSecondsMin >= 0 && loadSecondsMax >= loadSecondsMin && videoSeconds > 0))
    throw ContentError(where + "loadSecondsMin/loadSecondsMax/videoSeconds: need 0 <= min <= max and a video longer than 0");
  // A service that is absent or has settingsFixed set is skipped, and the others are still
  // configured.
  if (auto* a = world().GetService<AdmobClient>(); a && !a->settingsFixed)
    Apply(a->settings, admobFillRate, admobFailureRate, *this);
  if (auto* v = world().GetService<VantorAdsClient>(); v && !v->settingsFixed)
    Apply(v->settings, vantorFillRate, vantorFailureRate, *this);
  if (auto* r = world().GetService<ReviewService>(); r && !r->settingsFixed) r->failureRate = reviewFailureRate;
}

void AdSimulationSettings::Fields(FieldVisitor& v) {
  v("admobFillRate", admobFillRate);
  v("admobFailureRate", admobFailureRate);
  v("vantorFillRate", vantorFillRate);
  v("vantorFailureRate", vantorFailureRate);
  v("loadSecondsMin", loadSecondsMin);
  v("loadSecondsMax", loadSecondsMax);
  v("videoSeconds", videoSeconds);
  v("reviewFailureRate", reviewFailureRate);
}
