#pragma once
// Registers the animation module's component types by name.

namespace engine {
void RegisterAnimComponents();
}
