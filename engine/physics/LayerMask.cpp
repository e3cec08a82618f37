/*
 * Reads a layer mask from either of its two JSON forms; m is assigned only once the input has
 * passed.
 */
#include "engine/physics/LayerMask.h"

namespace engine {

void FieldTraits<LayerMask>::Read(const Json& j, LayerMask& m, FieldContext&) {
  if (j.is_number_integer()) {
    const long long bits = j.get<long long>();
    if (bits < 0 || bits > 0xffffffffLL) FieldFail("expected layer bits from 0 to 4294967295, got " + j.dump());
    m.value = static_cast<uint32_t>(bits);
    return;
  }
  if (!j.is_array()) FieldFail("expected layer bits or a list of layer numbers, got " + j.dump());
  uint32_t bits = 0;
  for (const auto& x : j) {
    if (!x.is_number_integer() || x.get<int>() < 0 || x.get<int>() > 31)
      FieldFail("expected layer numbers from 0 to 31, got " + j.dump());
    // [0, 3] gives 1 | 8 = 9. A repeated layer changes nothing, and an empty list gives 0, no
    // layers.
    bits |= 1u << x.get<int>();
  }
  m.value = bits;
}

}  // namespace engine
