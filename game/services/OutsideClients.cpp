#include "game/services/OutsideClients.h"

#include "engine/core/World.h"
#include "engine/services/AdmobClient.h"
#include "engine/services/ReviewService.h"
#include "engine/services/VantorAdsClient.h"

namespace Zandrel {

void InstallOutsideClients(engine::World& world, uint64_t seed, bool headless, const std::string& ads) {
  // Headless, the worker spends a sliver of each answer's wait; in a window
  // most of it (see AdWorker).
  const double workShare = headless ? 0.02 : 0.8;
  auto& admob = world.AddService(std::make_unique<engine::AdmobClient>(world, seed, workShare));
  auto& vantor = world.AddService(std::make_unique<engine::VantorAdsClient>(world, seed, workShare));
  world.AddService(std::make_unique<engine::ReviewService>(world, seed, workShare));
  if (auto mode = engine::AdNetworkSettings::ForMode(ads)) {
    admob.settings = vantor.settings = *mode;
    admob.settingsFixed = vantor.settingsFixed = true;
  }
}

bool IsAdsMode(const std::string& ads) { return ads.empty() || engine::AdNetworkSettings::ForMode(ads).has_value(); }

}  // namespace Zandrel
