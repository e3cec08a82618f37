/*
 * Ties a collider to the physics scene of its object. OnEnable finds the PhysicsWorld and
 * attaches, and OnDisable detaches; physics_ is set only in between. The setters rely on that: on
 * a detached collider they just store the value, on an attached one they also update the scene.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/core/FieldIO.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/BulletScene.h"

namespace engine {

namespace physics_detail {
void RequireAtLeastZero(const char* field, float value) {
  // The negated comparison catches NaN, and isfinite catches infinity.
  if (!(value >= 0) || !std::isfinite(value))
    throw FieldError(std::string(field) + ": must be zero or more, got " + Json(value).dump());
}
void RequirePositive(const char* field, float value) {
  // A denormal or tiny value passes "more than zero" and divides into infinities.
  if (!(value >= 1e-6f) || !std::isfinite(value))
    throw FieldError(std::string(field) + ": must be at least 0.000001, got " + Json(value).dump());
}
}  // namespace physics_detail

Rigidbody* Collider::attachedRigidbody() const {
  Rigidbody* rb = GetComponent<Rigidbody>();
  // A Rigidbody that is disabled or on an inactive object counts as none.
  return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}

void Collider::OnEnable() {
  physics_ = world().GetService<PhysicsWorld>();
  if (!physics_) {
    Log::Warning(TypeName() + " on " + gameObject().Path() + " has no PhysicsWorld to join");
    return;
  }
  physics_->scene(gameObject()).Attach(*this);
}

void Collider::OnDisable() {
  if (physics_) physics_->scene(gameObject()).Detach(*this);
  physics_ = nullptr;
}

void Collider::ShapeChanged() {
  if (!physics_) return;
  // The record is looked up by object; without one there is nothing to rebuild.
  if (auto* r = physics_->scene(gameObject()).RecordOf(gameObject())) physics_->scene(gameObject()).Rebuild(*r);
}

void Collider::SetTrigger(bool on) {
  if (on == isTrigger_) return;
  // A collider that stops or starts being a trigger ends its pairs.
  PhysicsWorld* p = physics_;
  if (p) p->scene(gameObject()).Detach(*this);
  // Changed between the two calls, so Detach still sees the old flag and Attach the new one.
  isTrigger_ = on;
  if (p) p->scene(gameObject()).Attach(*this);
}

void Collider::SetCenter(const vec3& c) {
  center_ = c;
  ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& m) {
  material_ = m;
  ShapeChanged();
}

void Collider::Fields(FieldVisitor& v) {
  v("isTrigger", isTrigger_);
  v("center", center_);
  v("material", material_);
}

}  // namespace engine
