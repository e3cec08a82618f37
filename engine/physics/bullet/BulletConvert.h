#pragma once
// Conversions between the engine's glm types and Bullet's. Only files of
// engine/physics include this (and so Bullet).
#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const vec3& v) { return btVector3(v.x, v.y, v.z); }
inline vec3 ToVec(const btVector3& v) { return vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline quat ToQuat(const btQuaternion& q) { return quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const vec3& p, const quat& r) { return btTransform(ToBt(r), ToBt(p)); }

}  // namespace engine::physics_detail
