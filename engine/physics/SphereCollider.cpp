/*
 * Describes a sphere to the physics layer by its unscaled radius; an accepted SetRadius stores the
 * value, then calls ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Log.h"

namespace engine {

void SphereCollider::SetRadius(float r) {
  // The negated test refuses NaN too, while zero passes.
  if (!(r >= 0)) {
    Log::Error("SphereCollider on " + gameObject().Path() + ": radius must be zero or more");
    return;
  }
  radius_ = r;
  ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.radius = radius_;
  return s;
}

void SphereCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("radius", radius_);
  physics_detail::RequireAtLeastZero("radius", radius_);
}

}  // namespace engine
