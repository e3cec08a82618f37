/*
 * Builds a Bullet shape from a collider's description, multiplying the scale into its dimensions
 * because the shape itself is given no scaling.
 */
#include "engine/physics/bullet/ShapeFactory.h"

#include <algorithm>

namespace engine::physics_detail {

namespace {
float MaxComponent(const vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }
}  // namespace

float ScaledSphereRadius(const ColliderShape& s, const vec3& scale) {
  return s.kind == ColliderShape::Kind::Sphere ? s.radius * MaxComponent(scale) : 0.f;
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, const vec3& scale) {
  switch (s.kind) {
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(ScaledSphereRadius(s, scale));
    case ColliderShape::Kind::Capsule: {
      const int a = static_cast<int>(s.axis);
      const float along = scale[a];
      // The widest cross scale sets the radius. Axis 1, scale (2,3,1), radius 0.5 and height 2
      // give r = 1 and h = 6 - 2 = 4.
      const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
      const float r = s.radius * across;
      // Bullet's height leaves out the caps.
      const float h = std::max(0.f, s.height * along - 2 * r);
      if (a == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
    case ColliderShape::Kind::Box: {
      const vec3 half = s.size * scale * 0.5f;
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // The margin sits inside the box; a thin box needs a thinner one.
      const float thinnest = std::min(half.x, std::min(half.y, half.z));
      // With a margin of 0.04, a half extent of 0.05 is under 0.08, so the margin becomes 0.025.
      if (thinnest < 2 * box->getMargin()) box->setMargin(thinnest * 0.5f);
      return box;
    }
  }
  // A kind outside the switch gets a point-sized sphere, never null.
  return std::make_unique<btSphereShape>(0.f);
}

}  // namespace engine::physics_detail
