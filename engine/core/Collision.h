#pragma once
// What the physics layer reports to components after a step. The physics
// types are only named here; engine/physics defines them.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Collider2D;

struct ContactPoint {
  vec3 point{0.f};
  vec3 normal{0.f};  // points from the other body toward the receiver
  float separation = 0;
};

struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other body, if any
  SceneObject* gameObject = nullptr;
  std::vector<ContactPoint> contacts;
  vec3 relativeVelocity{0.f};  // other minus receiver, before the step
};

}  // namespace engine
