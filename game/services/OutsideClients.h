#pragma once
// The stand-ins for the services outside the game: both ad networks'
// clients and the store's review service, seeded from the run's seed.
// `ads` is the --ads mode ("always", "never", "flaky"); empty leaves the
// networks to the scene's AdSimulationSettings.
#include <cstdint>
#include <string>

namespace engine {
class World;
}

namespace Zandrel {

void InstallOutsideClients(engine::World& world, uint64_t seed, bool headless, const std::string& ads = {});
// True for a name InstallOutsideClients understands (empty included).
bool IsAdsMode(const std::string& ads);
// Real seconds the frame thread has waited for the stand-ins' workers.
double StandInWaitSeconds(engine::World& world);

}  // namespace Zandrel
