#include "engine/physics/bullet/RayJudge.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet/ShapeGeometry.h"

namespace engine::physics_detail {

namespace {

using namespace geometry;

// Clear of the surface: twice Bullet's 1 cm, and far above the float
// rounding of rays and poses within 1000 of the origin.
constexpr double kClear = 0.02;

// Whether the segment a -> b meets the box [-e, e].
bool Meets(const dvec3& a, const dvec3& b, const dvec3& e) {
  double t0 = 0, t1 = 1;
  for (int i = 0; i < 3; ++i) {
    const double d = b[i] - a[i];
    if (d == 0) {
      if (std::abs(a[i]) > e[i]) return false;
      continue;
    }
    double u = (-e[i] - a[i]) / d, v = (e[i] - a[i]) / d;
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

// A shape swept from a core: the start's distance and the segment's
// closest distance to the core, against the radius.
RayVerdict Swept(double start, double closest, double radius) {
  if (start <= radius - kClear) return RayVerdict::Miss;  // starts well inside
  if (start >= radius + kClear && closest <= radius - kClear) return RayVerdict::Hit;
  return RayVerdict::Unsure;
}

RayVerdict Judge(const btCollisionShape& shape, const btTransform& pose, const dvec3& from, const dvec3& to) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const dvec3 h = D(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
      const dvec3 a = Local(pose, from), b = Local(pose, to);
      const double start = BoxDistance(a, h);
      if (start <= -kClear) return RayVerdict::Miss;  // starts well inside
      const dvec3 inner = h - kClear;
      if (start >= kClear && inner.x > 0 && inner.y > 0 && inner.z > 0 && Meets(a, b, inner)) return RayVerdict::Hit;
      return RayVerdict::Unsure;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      // Bullet's sphere is its margin around the centre.
      const dvec3 c = D(pose.getOrigin());
      return Swept(glm::length(from - c), SegmentDistance(from, to, c, c), shape.getMargin());
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      dvec3 top(0.0);
      top[capsule.getUpAxis()] = capsule.getHalfHeight();
      const dvec3 a = Local(pose, from), b = Local(pose, to);
      return Swept(SegmentDistance(a, a, -top, top), SegmentDistance(a, b, -top, top), shape.getMargin());
    }
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto& compound = static_cast<const btCompoundShape&>(shape);
      // With a tree Bullet asks only the children whose boxes it meets.
      if (compound.getDynamicAabbTree()) return RayVerdict::Unsure;
      RayVerdict all = RayVerdict::Miss;
      for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const RayVerdict v = Judge(*compound.getChildShape(i), pose * compound.getChildTransform(i), from, to);
        if (v == RayVerdict::Hit) return v;
        if (v == RayVerdict::Unsure) all = v;
      }
      return all;
    }
    default:
      return RayVerdict::Unsure;
  }
}

}  // namespace

RayVerdict JudgeRay(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                    const btVector3& to) {
  return Judge(shape, pose, D(from), D(to));
}

}  // namespace engine::physics_detail
