#pragma once

namespace Zandrel {

// RagdollController, PlayerRagdollConfig and EnemyRagdollConfig by name.
void RegisterRagdollComponents();

}  // namespace Zandrel
