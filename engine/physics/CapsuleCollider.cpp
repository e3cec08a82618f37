/*
 * Holds a capsule's radius, height and axis and gives them to the physics layer through Shape. Bad
 * numbers passed to the setters are logged and the old value stays, while Fields throws; an
 * accepted change goes on to ShapeChanged.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Log.h"

namespace engine {

void CapsuleCollider::SetRadius(float r) {
  // Written as a negation so that NaN is refused as well.
  if (!(r >= 0)) {
    Log::Error("CapsuleCollider on " + gameObject().Path() + ": radius must be zero or more");
    return;
  }
  radius_ = r;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  if (!(h >= 0)) {
    Log::Error("CapsuleCollider on " + gameObject().Path() + ": height must be zero or more");
    return;
  }
  height_ = h;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(ColliderAxis a) {
  direction_ = a;
  ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.radius = radius_;
  s.height = height_;
  s.axis = direction_;
  return s;
}

void CapsuleCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("radius", radius_);
  v("height", height_);
  v("direction", direction_);
  physics_detail::RequireAtLeastZero("radius", radius_);
  physics_detail::RequireAtLeastZero("height", height_);
  // The enum can hold a number that names no axis, so a direction of 3 is refused here.
  const int d = static_cast<int>(direction_);
  if (d < 0 || d > 2) throw FieldError("direction: expected 0 (X), 1 (Y) or 2 (Z), got " + std::to_string(d));
}

}  // namespace engine
