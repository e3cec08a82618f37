#pragma once
// A "file:" URI of a path with a query, as SQLite reads them (mode=ro,
// immutable=1): every byte but unreserved ones and '/' percent-encoded.
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

inline std::string FileUri(const std::filesystem::path& file, std::string_view query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file:";
  for (unsigned char ch : std::filesystem::absolute(file).string()) {
    if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    }
  }
  out += '?';
  out += query;
  return out;
}

}  // namespace engine
