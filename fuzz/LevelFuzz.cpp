// A level template: the game scene loads it as level 1 and plays a few frames.
#include "engine/core/ContentError.h"
#include "engine/core/Paths.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Paths::SetContentDir(fuzz_support::ContentWith("Levels", "Level1.json", data, size));
  auto world = fuzz_support::MakeWorld();
  try {
    world->LoadSceneNow("game");
    for (int i = 0; i < 3; ++i) world->Frame(1.0 / 60);
  } catch (const engine::ContentError&) {
  }
  return 0;
}
