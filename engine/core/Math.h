#pragma once
// Math types and the game's rotation convention. World space: x right,
// y up, z forward (into the screen); Euler angles in degrees applied about
// z, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  vec4 ToVec4() const { return {r, g, b, a}; }
  static Color Lerp(const Color& x, const Color& y, float t);
};

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

// Rotation from Euler degrees: about z first, then x, then y.
quat Euler(const vec3& degrees);
inline quat Euler(float x, float y, float z) { return Euler(vec3(x, y, z)); }
// The inverse, each angle in [0, 360).
vec3 EulerAngles(const quat& q);

quat AngleAxis(float degrees, const vec3& axis);
// Rotation that turns +z toward forward with +y toward up.
quat LookRotation(const vec3& forward, const vec3& up = vec3(0, 1, 0));

// The smallest angle between two vectors, degrees in [0, 180].
float Angle(const vec3& a, const vec3& b);
// Signed angle from a to b about axis, degrees in (-180, 180].
float SignedAngle(const vec3& a, const vec3& b, const vec3& axis);
// Clamps the vector's length to at most maxLength.
vec3 ClampMagnitude(const vec3& v, float maxLength);
float MoveTowards(float current, float target, float maxDelta);
vec3 MoveTowards(const vec3& current, const vec3& target, float maxDelta);
float Clamp01(float v);
float InverseLerp(float a, float b, float v);
// True when the two are within the float tolerance used for pose equality.
bool Approximately(float a, float b);

}  // namespace engine
