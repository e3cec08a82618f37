/*
 * Adds Animator to the global component registry under its own name.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
void RegisterAnimComponents() { ComponentRegistry::Global().Add<Animator>("Animator"); }
}  // namespace engine
