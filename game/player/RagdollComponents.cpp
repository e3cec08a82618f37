/*
 * Adds the ragdoll components to the global registry under string names; each string is written
 * separately from its class, so renaming a class does not change its registered name.
 */
#include "game/player/RagdollComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/player/EnemyRagdollConfig.h"
#include "game/player/PlayerRagdollConfig.h"
#include "game/player/RagdollController.h"
#include "game/player/RagdollDriver.h"

namespace Zandrel {

void RegisterRagdollComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Add<RagdollController>("RagdollController");
  r.Add<PlayerRagdollConfig>("PlayerRagdollConfig");
  r.Add<EnemyRagdollConfig>("EnemyRagdollConfig");
  r.Add<RagdollDriver>("RagdollDriver");
}

}  // namespace Zandrel
