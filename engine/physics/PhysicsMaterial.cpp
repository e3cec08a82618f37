/*
 * Converts a surface material between JSON and the struct, with the combine modes spelled as
 * names. Reading is strict about members, types and ranges, while writing puts out all four
 * members, defaults included.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <algorithm>

namespace engine {

namespace {
// Indexed by the value of PhysicsCombine in both directions, so the order here must follow the
// enum: Multiply is 2 in both.
const char* const kCombineNames[] = {"Average", "Minimum", "Multiply", "Maximum"};

// The match is exact, case included; a value that is no string goes straight to the failure.
PhysicsCombine ReadCombine(const Json& j, const char* field) {
  if (j.is_string())
    for (int i = 0; i < 4; ++i)
      if (j.get<std::string>() == kCombineNames[i]) return static_cast<PhysicsCombine>(i);
  FieldFail(std::string(field) + ": expected Average, Minimum, Multiply or Maximum, got " + j.dump());
}
}  // namespace

void FieldTraits<PhysicsMaterial>::Read(const Json& j, PhysicsMaterial& m, FieldContext&) {
  if (!j.is_object()) FieldFail("expected an object with bounciness and friction, got " + j.dump());
  // Checked on a copy, so a bad member late in the object does not leave m half changed.
  PhysicsMaterial out = m;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "bounciness" || key == "friction") {
      if (!it->is_number()) FieldFail(key + ": expected a number, got " + it->dump());
      const float v = it->get<float>();
      if (key == "bounciness") {
        if (!(v >= 0 && v <= 1)) FieldFail("bounciness: expected 0 to 1, got " + it->dump());
        out.bounciness = v;
      } else {
        // No upper limit here: the cap of 10 applies later, to the combined friction of a pair.
        if (!(v >= 0)) FieldFail("friction: must be zero or more, got " + it->dump());
        out.friction = v;
      }
    } else if (key == "bounceCombine") {
      out.bounceCombine = ReadCombine(*it, "bounceCombine");
    } else if (key == "frictionCombine") {
      out.frictionCombine = ReadCombine(*it, "frictionCombine");
    } else {
      FieldFail("unknown member '" + key + "'");
    }
  }
  m = out;
}

Json FieldTraits<PhysicsMaterial>::Write(const PhysicsMaterial& m, FieldContext&) {
  return Json{{"bounciness", m.bounciness},
              {"friction", m.friction},
              {"bounceCombine", kCombineNames[static_cast<int>(m.bounceCombine)]},
              {"frictionCombine", kCombineNames[static_cast<int>(m.frictionCombine)]}};
}

}  // namespace engine
