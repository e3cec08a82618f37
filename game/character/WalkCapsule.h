#pragma once
// The test capsule of a character's walk or slide: its capsule collider
// carried into world space, its ends lifted a little so a floor the
// character stands on does not count as a wall.
#include "engine/core/Math.h"

namespace engine {
class CapsuleCollider;
class Transform;
}  // namespace engine

namespace Zandrel {

struct WalkCapsule {
  engine::vec3 lower{0.f};
  engine::vec3 upper{0.f};
  float radius = 0;

  static WalkCapsule Build(const engine::Transform& character, const engine::CapsuleCollider& collider,
                           float yLocalOffset1, float yLocalOffset2);
};

}  // namespace Zandrel
