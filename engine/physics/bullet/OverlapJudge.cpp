#include "engine/physics/bullet/OverlapJudge.h"

#include "engine/physics/bullet/ShapeGeometry.h"

namespace engine::physics_detail {

namespace {

using namespace geometry;

// Well within or beyond: far above the rounding of Bullet's distances and
// of poses within 1000 of the origin.
constexpr double kClear = 0.02;
// Far above the rounding of the bound below, far below the band.
constexpr double kRounding = 1e-9;

OverlapVerdict Compare(double coreDistance, double margins) {
  if (coreDistance <= margins - kClear) return OverlapVerdict::Overlap;
  if (coreDistance >= margins + kClear) return OverlapVerdict::Apart;
  return OverlapVerdict::Unsure;
}

}  // namespace

OverlapVerdict JudgeOverlap(const btCollisionShape& shape, const btTransform& pose, const btVector3& a,
                            const btVector3& b, float radius) {
  const dvec3 from = D(a), to = D(b);
  const double margins = double(radius) + shape.getMargin();
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const dvec3 core = D(static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin());
      const dvec3 la = Local(pose, from), lb = Local(pose, to);
      // The ends often tell it without the search: the closest distance is
      // at most the nearer end's (the search looks at both ends too), and,
      // the distance changing no faster than the point along the segment,
      // at least half the ends' sum less the segment's length.
      const double da = BoxDistanceAt(la, lb, 0.0, core), db = BoxDistanceAt(la, lb, 1.0, core);
      if (std::min(da, db) <= margins - kClear) return OverlapVerdict::Overlap;
      if ((da + db - glm::length(lb - la)) / 2 >= margins + kClear + kRounding) return OverlapVerdict::Apart;
      return Compare(SegmentBoxDistance(la, lb, core), margins);
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const dvec3 c = D(pose.getOrigin());
      return Compare(SegmentDistance(from, to, c, c), margins);
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      dvec3 top(0.0);
      top[capsule.getUpAxis()] = capsule.getHalfHeight();
      return Compare(SegmentDistance(Local(pose, from), Local(pose, to), -top, top), margins);
    }
    case EMPTY_SHAPE_PROXYTYPE:
      return OverlapVerdict::Apart;  // nothing to touch
    default:
      return OverlapVerdict::Unsure;
  }
}

}  // namespace engine::physics_detail
