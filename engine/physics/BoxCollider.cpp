/*
 * Describes a box to the physics layer and insists on sides above zero: SetSize logs bad input and
 * keeps the old size, while Fields throws.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Log.h"

namespace engine {

void BoxCollider::SetSize(const vec3& s) {
  // Negating the whole test makes NaN fail too, as it compares false.
  if (!(s.x > 0 && s.y > 0 && s.z > 0)) {
    Log::Error("BoxCollider on " + gameObject().Path() + ": every side must be more than zero");
    return;
  }
  size_ = s;
  ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.size = size_;
  return s;
}

void BoxCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("size", size_);
  if (!(size_.x > 0 && size_.y > 0 && size_.z > 0))
    throw FieldError("size: every side must be more than zero, got " +
                     Json::array({size_.x, size_.y, size_.z}).dump());
}

}  // namespace engine
