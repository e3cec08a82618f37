// A data-asset save file: the one-string object stream, and its text read
// onto an asset the way the save loader does.
#include <span>

#include "engine/core/ContentError.h"
#include "engine/core/Resources.h"
#include "fuzz/FuzzSupport.h"
#include "game/save/NrbfString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::Init();
  const auto r = MyUtilities::ParseNrbfString(std::span<const uint8_t>(data, size));
  if (!r.ok) return 0;
  if (r.text.size() > size) __builtin_trap();  // never more than the bytes held
  const auto again = MyUtilities::ParseNrbfString(MyUtilities::WriteNrbfString(r.text));
  if (!again.ok || again.text != r.text) __builtin_trap();  // what is read writes back the same
  static auto assets = engine::Resources::LoadAssets("");
  static std::vector<std::string> originals = [] {
    std::vector<std::string> out;
    for (auto& a : assets) out.push_back(a->ToJson());
    return out;
  }();
  for (size_t i = 0; i < assets.size(); ++i) {
    try {
      assets[i]->FromJson(r.text);
    } catch (const engine::ContentError&) {
    }
    assets[i]->FromJson(originals[i]);  // every input starts from the same assets
  }
  return 0;
}
