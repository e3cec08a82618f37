/*
 * Holds where a ray met a collider; a default-made hit names none.
 */
#pragma once
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;

struct RaycastHit {
  vec3 point{0.f};
  vec3 normal{0.f};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;
};

}  // namespace engine
