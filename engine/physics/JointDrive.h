#pragma once
// One angular drive of a joint: a spring toward the target rotation with a
// damper, its torque capped at maximumForce.
#include <limits>

#include "engine/core/Fields.h"

namespace engine {

struct JointDrive {
  static constexpr float kNoLimit = std::numeric_limits<float>::max();
  float positionSpring = 0;  // torque per radian
  float positionDamper = 0;  // torque per radian per second
  float maximumForce = kNoLimit;
  bool operator==(const JointDrive&) const = default;
};

// {"positionSpring": 50, "positionDamper": 2, "maximumForce": 100}; members left out keep their values.
template <>
struct FieldTraits<JointDrive> {
  static void Read(const Json& j, JointDrive& d, FieldContext&);
  static Json Write(const JointDrive& d, FieldContext&);
};

}  // namespace engine
