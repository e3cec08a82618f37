#pragma once
// Whether a ray hits one Bullet shape, told by plain geometry where
// Bullet's answer cannot differ. Its ray against a convex shape
// (btSubsimplexConvexCast) steps up to supporting planes of the shape and
// stops on the first it cannot separate: a ray that starts well outside
// and passes well inside is a hit, one that starts well inside a miss. A
// ray that passes near a shape may be a hit or not (it takes one passing
// 6 cm from a box's edge): Unsure, as is any ray starting near a surface.
#include "engine/physics/bullet/BulletConvert.h"

namespace engine::physics_detail {

enum class RayVerdict { Miss, Hit, Unsure };

// The segment from -> to (world space) against `shape` posed at `pose`, as
// btCollisionWorld::rayTestSingle answers whether it hits: spheres,
// capsules, boxes and compounds of them; any other shape is Unsure.
RayVerdict JudgeRay(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                    const btVector3& to);

}  // namespace engine::physics_detail
