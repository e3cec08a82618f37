#pragma once
// Bullet shapes from collider descriptions, with the object's scale baked in.
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/physics/bullet/BulletConvert.h"

namespace engine::physics_detail {

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, const vec3& scale);
// The radius of a sphere shape once scaled (0 for other kinds).
float ScaledSphereRadius(const ColliderShape& s, const vec3& scale);

}  // namespace engine::physics_detail
