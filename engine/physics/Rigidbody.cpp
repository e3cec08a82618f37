/*
 * Gives game code control of one physics body. Without a record, between OnDisable and the next
 * OnEnable for example, calls work on the component's own fields and transform; with one, they
 * reach the Bullet body through that record. Mass, drag, constraint and kinematic setters store
 * the value and have Changed rebuild the body, while velocity, impulse, sleep and gravity calls
 * act on it directly. Moves are only noted and queued, and the scene carries them out in
 * ApplyMoves.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bullet/BulletScene.h"

namespace engine {

using physics_detail::ToBt;
using physics_detail::ToQuat;
using physics_detail::ToVec;

namespace {
struct ConstraintName {
  const char* name;
  uint32_t bits;
};
// The six single axes must stay first: Write loops over just those, and the two combined names
// serve reading only.
constexpr ConstraintName kConstraintNames[] = {
    {"FreezePositionX", kFreezePositionX}, {"FreezePositionY", kFreezePositionY},
    {"FreezePositionZ", kFreezePositionZ}, {"FreezeRotationX", kFreezeRotationX},
    {"FreezeRotationY", kFreezeRotationY}, {"FreezeRotationZ", kFreezeRotationZ},
    {"FreezePosition", kFreezePosition},   {"FreezeRotation", kFreezeRotation},
};
}  // namespace

void FieldTraits<RigidbodyConstraints>::Read(const Json& j, RigidbodyConstraints& c, FieldContext&) {
  if (!j.is_array()) FieldFail("expected a list of names like \"FreezeRotation\", got " + j.dump());
  uint32_t bits = 0;
  for (const auto& x : j) {
    bool found = false;
    for (const auto& n : kConstraintNames)
      if (x.is_string() && x.get<std::string>() == n.name) {
        bits |= n.bits;
        found = true;
      }
    if (!found) FieldFail("unknown constraint " + x.dump());
  }
  // ["FreezePositionX", "FreezeRotation"] gives 2 | 112 = 114, which Write lists as four
  // single-axis names. An empty list gives kFreezeNone.
  c = static_cast<RigidbodyConstraints>(bits);
}

Json FieldTraits<RigidbodyConstraints>::Write(const RigidbodyConstraints& c, FieldContext&) {
  Json out = Json::array();
  for (int i = 0; i < 6; ++i)
    if (c & kConstraintNames[i].bits) out.push_back(kConstraintNames[i].name);
  return out;
}

void Rigidbody::OnEnable() {
  physics_ = world().GetService<PhysicsWorld>();
  if (!physics_) {
    Log::Warning("Rigidbody on " + gameObject().Path() + " has no PhysicsWorld to join");
    return;
  }
  physics_->scene(gameObject()).Attach(*this);
}

void Rigidbody::OnDisable() {
  // Detach saves a dynamic body's velocities into the held fields and clears record_, so it has to
  // run while physics_ is still set. The next Attach hands those velocities back.
  if (physics_) physics_->scene(gameObject()).Detach(*this);
  physics_ = nullptr;
}

void Rigidbody::Changed() {
  // The true lets Rebuild reuse the shapes if the solid colliders and scale are unchanged; pose
  // and a dynamic body's velocities carry over.
  if (record_) physics_->scene(gameObject()).Rebuild(*record_, true);
}

void Rigidbody::SetMass(float m) {
  // The negated comparison also refuses NaN, and isfinite refuses infinity. The old mass then
  // stays.
  if (!(m >= 1e-6f) || !std::isfinite(m)) {
    Log::Error("Rigidbody on " + gameObject().Path() + ": mass must be at least 0.000001");
    return;
  }
  mass_ = m;
  Changed();
}

void Rigidbody::SetKinematic(bool on) {
  if (on == isKinematic_) return;
  isKinematic_ = on;
  // With a record this is left to the rebuild, which zeroes a body turning kinematic and starts
  // one turning dynamic from rest.
  if (!record_) velocity_ = angularVelocity_ = vec3(0.f);
  Changed();
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity_ = on;
  if (!record_ || !record_->body) return;
  btRigidBody& b = *record_->body;
  b.setFlags(on ? b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // The flag does not change the gravity the body already holds, so that vector is set as well.
  b.setGravity(on ? physics_->scene(gameObject()).world().getGravity() : btVector3(0, 0, 0));
  if (record_->dynamic) b.activate(true);
}

void Rigidbody::SetDrag(float d) {
  // Negative values and NaN both become 0. BuildBody turns drag into damping as 1 - e^(-drag), so
  // 0.5 gives about 0.39.
  drag_ = std::max(0.f, d);
  Changed();
}

void Rigidbody::SetAngularDrag(float d) {
  angularDrag_ = std::max(0.f, d);
  Changed();
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  Changed();
}

vec3 Rigidbody::velocity() const {
  return record_ && record_->body ? ToVec(record_->body->getLinearVelocity()) : velocity_;
}

vec3 Rigidbody::angularVelocity() const {
  return record_ && record_->body ? ToVec(record_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetVelocity(const vec3& v) {
  if (!record_) {
    velocity_ = v;
  } else if (record_->dynamic) {
    // A sleeping body would drop it at the next step.
    record_->body->activate(true);
    record_->body->setLinearVelocity(ToBt(v));
    // The noted velocity becomes preVelocity after the next step, so contact reports see this
    // change as the speed before impact.
    record_->NoteVelocity();
  }
}

void Rigidbody::SetAngularVelocity(const vec3& w) {
  if (!record_) {
    angularVelocity_ = w;
  } else if (record_->dynamic) {
    // No NoteVelocity here, as the record notes linear velocity only.
    record_->body->activate(true);
    record_->body->setAngularVelocity(ToBt(w));
  }
}

void Rigidbody::AddImpulse(const vec3& impulse) {
  if (!record_) {
    // An impulse of 6 on a mass of 2 adds 3 to the held velocity.
    if (!isKinematic_) velocity_ += impulse / mass_;
  } else if (record_->dynamic) {
    record_->body->activate(true);
    record_->body->applyCentralImpulse(ToBt(impulse));
    record_->NoteVelocity();
  }
}

void Rigidbody::MovePosition(const vec3& p) {
  if (!record_) {
    transform().SetPosition(p);
    return;
  }
  record_->hasMovePosition = true;
  record_->movePosition = p;
  // Clears any limit left by an earlier move; a negative speed means no limit.
  record_->movePushSpeed = -1;
  // A record already queued is not added twice, so a later target simply replaces the earlier one.
  physics_->scene(gameObject()).QueueMove(*record_);
}

void Rigidbody::MovePosition(const vec3& p, float pushSpeed) {
  MovePosition(p);
  // Must follow the plain call, which resets the limit. Clamping keeps a negative argument from
  // meaning "no limit". At 5 units a second, a 0.01 s step shows at most 0.05 units of travel.
  if (record_) record_->movePushSpeed = std::max(0.f, pushSpeed);
}

void Rigidbody::MoveRotation(const quat& q) {
  if (!record_) {
    transform().SetRotation(q);
    return;
  }
  record_->hasMoveRotation = true;
  record_->moveRotation = glm::normalize(q);
  physics_->scene(gameObject()).QueueMove(*record_);
}

void Rigidbody::Sleep() {
  if (!record_ || !record_->dynamic) return;
  btRigidBody& b = *record_->body;
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.forceActivationState(ISLAND_SLEEPING);
  record_->NoteVelocity();
}

void Rigidbody::WakeUp() {
  if (record_ && record_->dynamic) record_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return record_ && record_->dynamic && record_->body->getActivationState() == ISLAND_SLEEPING;
}

vec3 Rigidbody::position() const {
  // A transform write shows here only after LookAtTransforms has handed it to the body.
  return record_ && record_->body ? ToVec(record_->body->getWorldTransform().getOrigin()) : transform().position();
}

quat Rigidbody::rotation() const {
  return record_ && record_->body ? ToQuat(record_->body->getWorldTransform().getRotation())
                                  : transform().rotation();
}

void Rigidbody::Fields(FieldVisitor& v) {
  // Brings the held copies up to date first, since the visitor sees the fields and not the body.
  if (record_ && record_->dynamic) {
    velocity_ = velocity();
    angularVelocity_ = angularVelocity();
  }
  v("mass", mass_);
  v("drag", drag_);
  v("angularDrag", angularDrag_);
  v("useGravity", useGravity_);
  v("isKinematic", isKinematic_);
  v("constraints", constraints_);
  v("velocity", velocity_);
  v("angularVelocity", angularVelocity_);
  physics_detail::RequirePositive("mass", mass_);
  physics_detail::RequireAtLeastZero("drag", drag_);
  physics_detail::RequireAtLeastZero("angularDrag", angularDrag_);
}

}  // namespace engine
