#include "engine/physics/bullet/RayJudge.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {

using glm::dvec3;

// Clear of the surface: twice Bullet's 1 cm, and far above the float
// rounding of rays and poses within 1000 of the origin.
constexpr double kClear = 0.02;

dvec3 D(const btVector3& v) { return dvec3(v.x(), v.y(), v.z()); }

// The shape's own space: p = basis * local + origin.
dvec3 Local(const btTransform& pose, const dvec3& p) {
  const btMatrix3x3& m = pose.getBasis();
  const dvec3 d = p - D(pose.getOrigin());
  dvec3 l;
  for (int j = 0; j < 3; ++j) l[j] = m[0][j] * d.x + m[1][j] * d.y + m[2][j] * d.z;
  return l;
}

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

// Signed distance from p to the box [-h, h] (negative inside).
double BoxDistance(const dvec3& p, const dvec3& h) {
  const dvec3 q = glm::abs(p) - h;
  return glm::length(glm::max(q, dvec3(0.0))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0);
}

// Closest distance between the segments p1 -> q1 and p2 -> q2.
double SegmentDistance(const dvec3& p1, const dvec3& q1, const dvec3& p2, const dvec3& q2) {
  const dvec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const double a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  double s = 0, t = 0;
  if (a == 0 && e == 0) return glm::length(r);
  if (a == 0) {
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = glm::dot(d1, r);
    if (e == 0) {
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = glm::dot(d1, d2), denom = a * e - b * b;
      s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0, 1.0);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  return glm::length(p1 + d1 * s - (p2 + d2 * t));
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
