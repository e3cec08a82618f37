#pragma once

namespace Zandrel {

// RagdollController, PlayerRagdollConfig, EnemyRagdollConfig and RagdollDriver by name.
void RegisterRagdollComponents();

}  // namespace Zandrel
