#pragma once
// One string in the binary object-stream layout the data-asset save files
// use: a serialization header (root id 1, header id -1, version 1.0), an
// object-string record with id 1 and a 7-bit length prefix, the UTF-8 text,
// and a message end. Parsing is a pure function over the bytes so it can be
// fed anything: it never reads past the span, allocates at most the span's
// size, and reports the first thing that is wrong.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace MyUtilities {

struct NrbfStringResult {
  bool ok = false;
  std::string text;    // when ok
  std::string reason;  // when not ok: what is wrong and where
};

std::vector<uint8_t> WriteNrbfString(std::string_view utf8);
NrbfStringResult ParseNrbfString(std::span<const uint8_t> bytes);

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace MyUtilities
