#include "app/Modules.h"

void RegisterComponents() {}

void InstallServices(engine::World& world, const RunOptions& options) {
  world.random().Seed(options.seed);
}
