#pragma once
// The one place that knows every engine and game module: their component
// types and the services a world needs beyond the window shell's.
#include "app/RunOptions.h"
#include "engine/core/World.h"

void RegisterComponents();
void InstallServices(engine::World& world, const RunOptions& options);
