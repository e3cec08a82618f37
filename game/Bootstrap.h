#pragma once
// The one place that knows every engine and game module: their component
// types, and the services a world needs beyond the app shell's own (input,
// widgets, renderer), in the order their hooks run. The program, the test
// fixtures and the benchmarks all start their worlds through it, so a new
// component or service is registered here and nowhere else.
#include <cstdint>
#include <string>

namespace engine {
class World;
}

namespace Zandrel {

struct BootstrapOptions {
  bool headless = true;  // no sound device, no haptic device
  uint64_t seed = 1;     // of the world's shared random generator
  std::string ads;       // the stand-in ad networks: "always", "never", "flaky"; empty: as the scene says
};

// Registers every component type (registering again is harmless) and adds
// the services to `world`.
void Bootstrap(engine::World& world, const BootstrapOptions& options = {});

}  // namespace Zandrel
