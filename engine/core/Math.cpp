/*
 * Blends colours, converts rotations to and from Euler angles, and offers small vector and scalar
 * helpers. Angles are passed and returned in degrees, with radians used only inside. Euler and
 * EulerAngles rely on the same order of axes, so changing one means changing the other.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Color Color::Lerp(const Color& x, const Color& y, float t) {
  t = Clamp01(t);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

quat AngleAxis(float degrees, const vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

// The rightmost factor turns a vector first: z, then x, then y.
quat Euler(const vec3& d) {
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

namespace {
// fmod keeps the sign, so -30 becomes 330. A tiny negative plus 360 can round to exactly 360,
// which the last test turns into 0.
float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0) a += 360.f;
  if (a >= 360.f) a -= 360.f;
  return a;
}
}  // namespace

vec3 EulerAngles(const quat& qIn) {
  // R = Ry * Rx * Rz. Row 1, column 2 of R is -sin(x).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: m[col][row].
  const float sx = -m[2][1];
  float x, y, z;
  // Beyond about 89.2 degrees of x, cos(x) nears zero and both atan2 calls would work on almost
  // nothing.
  if (std::abs(sx) < 0.9999f) {
    x = std::asin(std::clamp(sx, -1.f, 1.f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold z into y.
    x = sx > 0 ? 1.5707964f : -1.5707964f;
    // With z taken as 0, column 0 of R is (cos y, 0, -sin y).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

quat LookRotation(const vec3& forward, const vec3& up) {
  const vec3 f = glm::normalize(forward);
  vec3 r = glm::cross(up, f);
  // An up parallel to forward leaves no cross product to normalise, so the x axis replaces it.
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(vec3(1, 0, 0), f);
  r = glm::normalize(r);
  const vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: x, y, z axes
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const vec3& a, const vec3& b) {
  const float d = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (d < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos gives NaN.
  return std::acos(std::clamp(glm::dot(a, b) / d, -1.f, 1.f)) * kRad2Deg;
}

float SignedAngle(const vec3& a, const vec3& b, const vec3& axis) {
  const float angle = Angle(a, b);
  const float s = glm::dot(axis, glm::cross(a, b));
  return s < 0 ? -angle : angle;
}

vec3 ClampMagnitude(const vec3& v, float maxLength) {
  const float len2 = glm::dot(v, v);
  // Comparing squares saves the root for vectors that are too long: (3, 4, 0) with a limit of 2
  // becomes (1.2, 1.6, 0).
  if (len2 > maxLength * maxLength) return v / std::sqrt(len2) * maxLength;
  return v;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

vec3 MoveTowards(const vec3& current, const vec3& target, float maxDelta) {
  const vec3 d = target - current;
  const float len = glm::length(d);
  if (len <= maxDelta || len == 0.f) return target;
  return current + d / len * maxDelta;
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }

bool Approximately(float a, float b) {
  // The tolerance is 1e-6 up to size 1 and grows with the values beyond it, to 0.001 at 1000.
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f);
}

}  // namespace engine
