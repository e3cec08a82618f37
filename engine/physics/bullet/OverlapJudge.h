#pragma once
// Whether a capsule overlaps one Bullet shape, told by plain geometry where
// Bullet's narrowphase cannot answer otherwise. It measures convex shapes by
// their cores (a box shrunk by its margin, a sphere's centre, a capsule's
// segment) and counts an overlap when the cores come within the sum of the
// margins (a capsule's margin is its radius): cores that come well within
// it overlap, cores well beyond it do not. Near that distance: Unsure.
#include "engine/physics/bullet/BulletConvert.h"

namespace engine::physics_detail {

enum class OverlapVerdict { Apart, Overlap, Unsure };

// The capsule around the segment a -> b (world space) against `shape` posed
// at `pose`: spheres, capsules and boxes; any other shape is Unsure.
OverlapVerdict JudgeOverlap(const btCollisionShape& shape, const btTransform& pose, const btVector3& a,
                            const btVector3& b, float radius);

}  // namespace engine::physics_detail
