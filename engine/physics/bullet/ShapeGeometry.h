#pragma once
// Distances in double precision for telling queries from the shapes
// (RayJudge, OverlapJudge): far finer than the margins they are held to.
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet/BulletConvert.h"

namespace engine::physics_detail::geometry {

using glm::dvec3;

inline dvec3 D(const btVector3& v) { return dvec3(v.x(), v.y(), v.z()); }

// The shape's own space: p = basis * local + origin.
inline dvec3 Local(const btTransform& pose, const dvec3& p) {
  const btMatrix3x3& m = pose.getBasis();
  const dvec3 d = p - D(pose.getOrigin());
  dvec3 l;
  for (int j = 0; j < 3; ++j) l[j] = m[0][j] * d.x + m[1][j] * d.y + m[2][j] * d.z;
  return l;
}

// Signed distance from p to the box [-h, h] (negative inside).
inline double BoxDistance(const dvec3& p, const dvec3& h) {
  const dvec3 q = glm::abs(p) - h;
  return glm::length(glm::max(q, dvec3(0.0))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0);
}

// Closest distance between the segments p1 -> q1 and p2 -> q2.
inline double SegmentDistance(const dvec3& p1, const dvec3& q1, const dvec3& p2, const dvec3& q2) {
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

// The distance from the point at t along the segment a -> b to the box, as
// the search below works it out.
inline double BoxDistanceAt(const dvec3& a, const dvec3& b, double t, const dvec3& h) {
  return std::max(BoxDistance(a + (b - a) * t, h), 0.0);
}

// Closest distance from the segment a -> b to the box [-h, h] (0 where it
// enters it): the distance along a line to a convex set is convex, so a
// golden-section search finds it (to 1e-10 of the segment's length).
inline double SegmentBoxDistance(const dvec3& a, const dvec3& b, const dvec3& h) {
  auto at = [&](double t) { return BoxDistanceAt(a, b, t, h); };
  constexpr double kGold = 0.6180339887498949;
  double lo = 0, hi = 1;
  double x1 = hi - kGold * (hi - lo), x2 = lo + kGold * (hi - lo);
  double f1 = at(x1), f2 = at(x2);
  for (int i = 0; i < 48; ++i) {
    if (f1 <= f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kGold * (hi - lo);
      f1 = at(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kGold * (hi - lo);
      f2 = at(x2);
    }
  }
  return std::min({f1, f2, at(0), at(1)});
}

}  // namespace engine::physics_detail::geometry
