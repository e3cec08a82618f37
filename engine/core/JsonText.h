#pragma once
// Parses text that came from a file or the user. Nesting is refused beyond
// kMaxJsonDepth while parsing, because copying and dumping a document recurse:
// a deeply nested file must be an error, not a stack overflow. Every parse,
// range or type error of the JSON library becomes a ContentError naming
// `source`.
#include <string>
#include <string_view>

#include "engine/core/Fields.h"

namespace engine {

inline constexpr int kMaxJsonDepth = 256;

Json ParseJsonText(std::string_view text, const std::string& source);

}  // namespace engine
