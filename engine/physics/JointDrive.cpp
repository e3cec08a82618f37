/*
 * Converts a drive between its JSON object and the struct, refusing unknown members and values a
 * float cannot hold.
 */
#include "engine/physics/JointDrive.h"

#include <limits>

namespace engine {

void FieldTraits<JointDrive>::Read(const Json& j, JointDrive& d, FieldContext&) {
  if (!j.is_object()) FieldFail("expected an object with positionSpring, positionDamper, maximumForce, got " + j.dump());
  // Filled as a copy, so members left out keep their values and d changes only after the whole
  // object has passed.
  JointDrive out = d;
  for (auto it = j.begin(); it != j.end(); ++it) {
    float* target = it.key() == "positionSpring"   ? &out.positionSpring
                    : it.key() == "positionDamper" ? &out.positionDamper
                    : it.key() == "maximumForce"   ? &out.maximumForce
                                                   : nullptr;
    if (!target) FieldFail("unknown member '" + it.key() + "'");
    // The upper bound is tested as a double, before narrowing: 1e39 is refused here instead of
    // overflowing the float.
    if (!it->is_number() || !(it->get<double>() >= 0) ||
        !(it->get<double>() <= std::numeric_limits<float>::max()))
      FieldFail(it.key() + ": must be a number, zero or more, got " + it->dump());
    *target = it->get<float>();
  }
  d = out;
}

Json FieldTraits<JointDrive>::Write(const JointDrive& d, FieldContext&) {
  Json out{{"positionSpring", d.positionSpring}, {"positionDamper", d.positionDamper}};
  // No limit is written by leaving the member out.
  if (d.maximumForce < JointDrive::kNoLimit) out["maximumForce"] = d.maximumForce;
  return out;
}

}  // namespace engine
