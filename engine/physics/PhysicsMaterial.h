#pragma once
// Surface response of a collider. When two colliders touch, each value is
// combined by the mode of higher rank (Average < Minimum < Multiply <
// Maximum), so a bouncy ball keeps its bounce on a dead floor only if one
// of them asks for Maximum.
#include <algorithm>

#include "engine/core/Fields.h"

namespace engine {

enum class PhysicsCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicsMaterial {
  float bounciness = 0;   // 0..1: share of the normal speed kept after impact
  float friction = 0.6f;  // >= 0
  PhysicsCombine bounceCombine = PhysicsCombine::Average;
  PhysicsCombine frictionCombine = PhysicsCombine::Average;

  bool operator==(const PhysicsMaterial&) const = default;
  // Inline: Bullet asks twice for every new contact point.
  static float Combine(float a, PhysicsCombine modeA, float b, PhysicsCombine modeB) {
    switch (std::max(modeA, modeB)) {
      case PhysicsCombine::Minimum: return std::min(a, b);
      case PhysicsCombine::Multiply: return a * b;
      case PhysicsCombine::Maximum: return std::max(a, b);
      case PhysicsCombine::Average: break;
    }
    return (a + b) * 0.5f;
  }
  // What a contact between two materials gets (friction at most 10).
  static float Bounce(const PhysicsMaterial& a, const PhysicsMaterial& b) {
    return Combine(a.bounciness, a.bounceCombine, b.bounciness, b.bounceCombine);
  }
  static float Friction(const PhysicsMaterial& a, const PhysicsMaterial& b) {
    return std::min(Combine(a.friction, a.frictionCombine, b.friction, b.frictionCombine), 10.f);
  }
};

// {"bounciness": 0.8, "friction": 0.4, "bounceCombine": "Maximum", "frictionCombine": "Average"}
template <>
struct FieldTraits<PhysicsMaterial> {
  static void Read(const Json& j, PhysicsMaterial& m, FieldContext&);
  static Json Write(const PhysicsMaterial& m, FieldContext&);
};

}  // namespace engine
