#pragma once
// Registers the camera module's component types by name.

namespace engine {
void RegisterCameraComponents();
}
