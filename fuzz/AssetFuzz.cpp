// A data-asset file among the game's assets, then its JSON form read back
// onto it the way a save file is.
#include "engine/core/ContentError.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::Init();
  engine::Paths::SetContentDir(fuzz_support::ContentWith("FuzzAssets", "Fuzz.asset", data, size));
  try {
    for (auto& asset : engine::Resources::LoadAssets("FuzzAssets")) {
      const std::string text = asset->ToJson();
      asset->FromJson(text);
      asset->FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    }
  } catch (const engine::ContentError&) {
  }
  return 0;
}
