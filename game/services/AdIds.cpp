/*
 * Publishes the scene's ad identifiers through a static reference for AdsMediation to read.
 */
#include "game/services/AdIds.h"

#include "engine/core/Fields.h"

void AdIds::Awake() {
  instance = this;
  // Replaces the configured id in place, so later readers need no test check.
  if (isAdmobTesting) admob.androidRewarded = admobTestRewardedId;
}

void AdIds::Fields(engine::FieldVisitor& v) {
  v("admob", admob);
  v("vantor", vantor);
  v("isAdmobTesting", isAdmobTesting);
  v("isVantorAdTesting", isVantorAdTesting);
  v("admobTestRewardedId", admobTestRewardedId);
}
