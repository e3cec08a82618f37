#pragma once
// A set of layers (bit i is layer i) for queries and ground tests. Scene
// files write it as a whole number of bits or as a list of layer numbers.
#include <cstdint>

#include "engine/core/Fields.h"

namespace engine {

struct LayerMask {
  static constexpr uint32_t kEverything = 0xffffffffu;
  uint32_t value = kEverything;

  constexpr LayerMask() = default;
  constexpr LayerMask(uint32_t bits) : value(bits) {}
  constexpr operator uint32_t() const { return value; }
  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  static constexpr LayerMask Layer(int layer) { return LayerMask(1u << layer); }
};

template <>
struct FieldTraits<LayerMask> {
  static void Read(const Json& j, LayerMask& m, FieldContext&);
  static Json Write(const LayerMask& m, FieldContext&) { return m.value; }
};

}  // namespace engine
