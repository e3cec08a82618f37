/*
 * Puts the virtual camera type in the global component registry under its name.
 */
#include "engine/camera/CameraComponents.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
void RegisterCameraComponents() { ComponentRegistry::Global().Add<VirtualCamera>("VirtualCamera"); }
}  // namespace engine
