// A scene file: loaded into a headless game world and run for a few frames.
#include "engine/core/ContentError.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = fuzz_support::WriteInput(data, size, "scene.json");
  auto world = fuzz_support::MakeWorld();
  try {
    world->LoadSceneFile(file);
    for (int i = 0; i < 3; ++i) world->Frame(1.0 / 60);
  } catch (const engine::ContentError&) {
  }
  return 0;
}
