/*
 * Carries two id strings and converts them to and from a JSON object, where a key left out keeps
 * the value already held.
 */
#pragma once
// The second ad network's identifiers (a record of AdIds).
#include <string>

#include "engine/core/Fields.h"

struct VantorAds {
  std::string androidGameId;
  std::string rewardedVideoPlacementIdAndroid = "Rewarded_Android";

  const std::string& game_id() const { return androidGameId; }
  const std::string& rewarded() const { return rewardedVideoPlacementIdAndroid; }
};

namespace engine {
template <>
struct FieldTraits<VantorAds> {
  static void Read(const Json& j, VantorAds& v, FieldContext& ctx) {
    if (!j.is_object()) FieldFail("expected an object with androidGameId, got " + j.dump());
    if (j.contains("androidGameId")) FieldTraits<std::string>::Read(j["androidGameId"], v.androidGameId, ctx);
    // Reading an object with only androidGameId into a fresh record leaves this placement at
    // Rewarded_Android.
    if (j.contains("rewardedVideoPlacementIdAndroid"))
      FieldTraits<std::string>::Read(j["rewardedVideoPlacementIdAndroid"], v.rewardedVideoPlacementIdAndroid, ctx);
  }
  static Json Write(const VantorAds& v, FieldContext&) {
    // Both keys are written, defaults included, so reading the result back restores both fields
    // whatever the target held.
    return Json{{"androidGameId", v.androidGameId}, {"rewardedVideoPlacementIdAndroid", v.rewardedVideoPlacementIdAndroid}};
  }
};
}  // namespace engine
