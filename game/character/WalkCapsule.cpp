#include "game/character/WalkCapsule.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"

using namespace engine;

namespace Zandrel {

WalkCapsule WalkCapsule::Build(const Transform& character, const CapsuleCollider& collider, float yLocalOffset1,
                               float yLocalOffset2) {
  vec3 axis(0.f);
  axis[static_cast<int>(collider.direction())] = 1.f;
  const float h = collider.height() * 0.5f - collider.radius();
  const vec3 c = collider.center();
  WalkCapsule w;
  w.lower = character.TransformPoint(c - axis * h + vec3(0, yLocalOffset1, 0));
  w.upper = character.TransformPoint(c + axis * h + vec3(0, yLocalOffset2, 0));
  // The radius as the character's scale carries it; an X capsule gets none,
  // as the walk has always measured it.
  if (collider.direction() != ColliderAxis::X) {
    const float r = collider.radius();
    const glm::vec4 scaled = character.localToWorldMatrix() * glm::vec4(r, r, r, 0.f);
    w.radius = std::max({std::fabs(scaled.x), std::fabs(scaled.y), std::fabs(scaled.z)});
  }
  return w;
}

}  // namespace Zandrel
