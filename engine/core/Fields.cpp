/*
 * Turns a JSON colour, hex text or an array of three or four numbers, into a Color, and assigns
 * the target only after the whole value has passed its checks.
 */
#include "engine/core/Fields.h"

namespace engine {

void FieldTraits<Color>::Read(const Json& j, Color& c, FieldContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    const bool ok = s.size() == 7 || s.size() == 9;
    if (!ok || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      FieldFail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + j.dump());
    // Two hex digits become a share of 255: "#ff8000" gives 1, 128/255 = 0.502 and 0.
    auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.f; };
    c = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f);
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    FieldFail("expected a colour [r, g, b] or [r, g, b, a], got " + j.dump());
  // Alpha starts at 1, so three numbers give an opaque colour.
  float k[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) FieldFail("expected a colour of numbers, got " + j.dump());
    k[i] = static_cast<float>(detail::ReadSaneNumber(j[i], "a number"));
  }
  c = Color(k[0], k[1], k[2], k[3]);
}

}  // namespace engine
