#include "engine/core/Fields.h"

namespace engine {

void FieldTraits<Color>::Read(const Json& j, Color& c, FieldContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    const bool ok = s.size() == 7 || s.size() == 9;
    if (!ok || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      FieldFail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + j.dump());
    auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.f; };
    c = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f);
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    FieldFail("expected a colour [r, g, b] or [r, g, b, a], got " + j.dump());
  for (auto& x : j)
    if (!x.is_number()) FieldFail("expected a colour of numbers, got " + j.dump());
  c = Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f);
}

}  // namespace engine
