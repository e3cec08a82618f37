#pragma once
// Surface response of a collider. When two colliders touch, each value is
// combined by the mode of higher rank (Average < Minimum < Multiply <
// Maximum), so a bouncy ball keeps its bounce on a dead floor only if one
// of them asks for Maximum.
#include "engine/core/Fields.h"

namespace engine {

enum class PhysicsCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicsMaterial {
  float bounciness = 0;   // 0..1: share of the normal speed kept after impact
  float friction = 0.6f;  // >= 0
  PhysicsCombine bounceCombine = PhysicsCombine::Average;
  PhysicsCombine frictionCombine = PhysicsCombine::Average;

  bool operator==(const PhysicsMaterial&) const = default;
  static float Combine(float a, PhysicsCombine modeA, float b, PhysicsCombine modeB);
  // What a contact between two materials gets (friction at most 10).
  static float Bounce(const PhysicsMaterial& a, const PhysicsMaterial& b);
  static float Friction(const PhysicsMaterial& a, const PhysicsMaterial& b);
};

// {"bounciness": 0.8, "friction": 0.4, "bounceCombine": "Maximum", "frictionCombine": "Average"}
template <>
struct FieldTraits<PhysicsMaterial> {
  static void Read(const Json& j, PhysicsMaterial& m, FieldContext&);
  static Json Write(const PhysicsMaterial& m, FieldContext&);
};

}  // namespace engine
