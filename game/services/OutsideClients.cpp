#include "game/services/OutsideClients.h"

#include "engine/core/World.h"
#include "engine/services/AdmobClient.h"
#include "engine/services/ReviewService.h"
#include "engine/services/VantorAdsClient.h"

namespace Zandrel {

void InstallOutsideClients(engine::World& world, uint64_t seed, bool headless, const std::string& ads) {
  // In a window the worker spends most of each answer's wait. Headless the
  // clock runs near a thousand times the wall's pace (a 0.25 s load is due
  // about 0.25 ms later): a ten-thousandth keeps the work on the worker
  // without the frame thread waiting for it (see AdWorker).
  const double workShare = headless ? 1e-4 : 0.8;
  auto& admob = world.AddService(std::make_unique<engine::AdmobClient>(world, seed, workShare));
  auto& vantor = world.AddService(std::make_unique<engine::VantorAdsClient>(world, seed, workShare));
  world.AddService(std::make_unique<engine::ReviewService>(world, seed, workShare));
  if (auto mode = engine::AdNetworkSettings::ForMode(ads)) {
    admob.settings = vantor.settings = *mode;
    admob.settingsFixed = vantor.settingsFixed = true;
  }
}

double StandInWaitSeconds(engine::World& world) {
  double s = 0;
  if (auto* c = world.GetService<engine::AdmobClient>()) s += c->worker().waitedSeconds();
  if (auto* c = world.GetService<engine::VantorAdsClient>()) s += c->worker().waitedSeconds();
  if (auto* c = world.GetService<engine::ReviewService>()) s += c->worker().waitedSeconds();
  return s;
}

bool IsAdsMode(const std::string& ads) { return ads.empty() || engine::AdNetworkSettings::ForMode(ads).has_value(); }

}  // namespace Zandrel
