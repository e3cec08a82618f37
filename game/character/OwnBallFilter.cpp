/*
 * Turns off collision between one thrower and one ball, then turns it back on by distance and
 * direction of travel. Begin stores the pair, Update measures the ball against the thrower's
 * capsule, and End restores contact. Update and End do nothing unless active_ is set, so a
 * repeated End is harmless.
 */
#include "game/character/OwnBallFilter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "game/character/WalkCapsule.h"

using namespace engine;

namespace Zandrel {

void OwnBallFilter::Begin(PhysicsWorld& physics, SceneObject& thrower, SceneObject& ball) {
  physics_ = &physics;
  thrower_ = &thrower;
  ball_ = &ball;
  physics.IgnoreCollision(thrower, ball, true);
  active_ = true;
}

void OwnBallFilter::End() {
  if (!active_) return;
  if (thrower_ && ball_ && physics_) physics_->IgnoreCollision(*thrower_, *ball_, false);
  active_ = false;
}

void OwnBallFilter::Update(const CapsuleCollider& capsule, const vec3& velocity) {
  if (!active_) return;
  // With one of the three gone there is no pair to restore, so only the flag drops.
  if (!thrower_ || !ball_ || !physics_) {
    active_ = false;
    return;
  }
  {
    const WalkCapsule c = WalkCapsule::Build(thrower_->transform(), capsule, 0, 0);
    const vec3 b = ball_->transform().position();
    const vec3 axis = c.upper - c.lower;
    const float len2 = glm::dot(axis, axis);
    // Nearest point on the capsule's axis, as a fraction from lower to upper; coinciding ends
    // would divide by zero, so they use lower.
    const float t = len2 > 0 ? std::clamp(glm::dot(b - c.lower, axis) / len2, 0.f, 1.f) : 0.f;
    float ballRadius = 0;
    if (auto* s = ball_->GetComponent<SphereCollider>()) {
      const vec3 sc = glm::abs(ball_->transform().lossyScale());
      ballRadius = s->radius() * std::max({sc.x, sc.y, sc.z});
    }
    // Radii 0.5 and 0.25 give 0.8.
    const float room = std::max(c.radius, capsule.radius()) + ballRadius + 0.05f;
    const vec3 out = b - (c.lower + axis * t);
    // A ball at rest beyond the room has a zero dot product and passes.
    if (glm::length(out) < room || glm::dot(out, velocity) < 0) return;
  }
  End();
}

}  // namespace Zandrel
