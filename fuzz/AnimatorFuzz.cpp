// An animator controller file.
#include "engine/anim/AnimatorController.h"
#include "engine/core/ContentError.h"
#include "fuzz/FuzzSupport.h"

// The bytes go through a real file because the loader is given a path; a ContentError is the
// expected way to refuse bad input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::Init();
  const auto file = fuzz_support::WriteInput(data, size, "Fuzz.json");
  try {
    engine::AnimatorController::Load(file);
  } catch (const engine::ContentError&) {
  }
  return 0;
}
