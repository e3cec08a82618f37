/*
 * Instantiates the ads template once, guarded by a static flag that outlives any single manager.
 */
#include "game/services/AdsManager.h"

#include "engine/core/Fields.h"
#include "engine/core/ContentError.h"
#include "engine/core/World.h"

using namespace engine;

void AdsManager::Start() {
  // Checked before the flag is set, so a failed Start does not count as initialised.
  if (!adsTemplate) throw ContentError(gameObject().Path() + ": AdsManager.adsTemplate must be set");
  if (isInitialised) return;
  isInitialised = true;
  SceneObject& ads = world().Instantiate(*adsTemplate);
  ads.SetActive(true);
  world().DontDestroyOnLoad(ads);
}

void AdsManager::Fields(FieldVisitor& v) { v("adsTemplate", adsTemplate); }
