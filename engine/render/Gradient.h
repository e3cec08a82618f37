#pragma once
// A colour (with alpha) that changes along 0..1, given by keys sorted by
// time; between keys it blends linearly, outside them it holds the end key.
// In scene files: a list of {"time": t, "color": c}, or a list of colours
// spread evenly from 0 to 1.
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

struct GradientKey {
  float time = 0;
  Color color;
  bool operator==(const GradientKey&) const = default;
};

class Gradient {
 public:
  Gradient() = default;
  Gradient(std::initializer_list<GradientKey> keys) { SetKeys(keys); }
  static Gradient Solid(Color c) { return Gradient{{0, c}}; }

  void SetKeys(std::vector<GradientKey> keys);
  const std::vector<GradientKey>& keys() const { return keys_; }
  Color Evaluate(float t) const;
  bool operator==(const Gradient&) const = default;

 private:
  std::vector<GradientKey> keys_{{0, Color(1, 1, 1, 1)}};
};

template <>
struct FieldTraits<Gradient> {
  static void Read(const Json& j, Gradient& g, FieldContext& ctx);
  static Json Write(const Gradient& g, FieldContext& ctx);
  static void Copy(const Gradient& from, Gradient& to, FieldContext& ctx);
};

}  // namespace engine
