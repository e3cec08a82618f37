/*
 * Keeps one entry per joint and turns it into a Bullet six-axis spring constraint once the bodies
 * it needs are in the world. Connect builds the constraint and ApplyDrives gives it its springs;
 * Drop takes it out of the world but leaves the entry, so ConnectSome can try again. waiting_ must
 * equal the number of entries without a constraint, and since neither Connect nor Drop touches it,
 * their callers do the counting. BeforeStep has to run ahead of each step, as torque caps depend
 * on the current angles and speeds.
 */
#include "engine/physics/bullet/JointSet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/BodyRecord.h"

namespace engine::physics_detail {

namespace {

// Joint space in the body's space: X the axis, Y the secondary axis made
// square to it, Z = X x Y.
btMatrix3x3 JointBasis(const vec3& axis, const vec3& secondary) {
  vec3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : vec3(1, 0, 0);
  vec3 y = secondary - x * glm::dot(secondary, x);
  // A secondary axis parallel to x leaves nothing square to it, so a world axis stands in: Y, or Z
  // when x is itself close to Y. For x = (0,1,0) that gives y = (0,0,1) and z = (1,0,0).
  if (glm::length(y) < 1e-6f) y = std::abs(x.y) < 0.9f ? vec3(0, 1, 0) - x * x.y : vec3(0, 0, 1) - x * x.z;
  y = glm::normalize(y);
  const vec3 z = glm::cross(x, y);
  // btMatrix3x3 takes its numbers row by row, so x, y and z end up as the columns.
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

}  // namespace

JointSet::~JointSet() { Clear(); }

void JointSet::Clear() {
  for (auto& e : entries_) Drop(*e);
  entries_.clear();
  waiting_ = 0;
}

JointSet::Entry* JointSet::Find(const ConfigurableJoint& j) const {
  for (auto& e : entries_)
    if (e->joint == &j) return e.get();
  return nullptr;
}

void JointSet::Add(ConfigurableJoint& j) {
  if (Find(j)) return;
  auto e = std::make_unique<Entry>();
  e->joint = &j;
  if (!Connect(*e)) ++waiting_;
  entries_.push_back(std::move(e));
}

void JointSet::Remove(ConfigurableJoint& j) {
  Entry* e = Find(j);
  if (!e) return;
  // Must come before Drop, which clears the constraint this test reads.
  if (!e->constraint) --waiting_;
  Drop(*e);
  std::erase_if(entries_, [&](const auto& p) { return p.get() == e; });
}

void JointSet::Remake(ConfigurableJoint& j) {
  Entry* e = Find(j);
  if (!e) return;
  if (e->constraint) {
    Drop(*e);
    // Counted as waiting first, so a successful Connect below brings the count back and a failed
    // one leaves it right.
    ++waiting_;
  }
  if (Connect(*e)) --waiting_;
}

void JointSet::UpdateDrives(ConfigurableJoint& j) {
  if (Entry* e = Find(j); e && e->constraint) ApplyDrives(*e);
}

void JointSet::Disconnect(const BodyRecord& r) {
  for (auto& e : entries_)
    if (e->constraint && (e->a == &r || e->b == &r)) {
      Drop(*e);
      ++waiting_;
    }
}

void JointSet::ConnectSome() {
  for (auto& e : entries_)
    if (!e->constraint && Connect(*e)) --waiting_;
}

bool JointSet::IsConnected(const ConfigurableJoint& j) const {
  const Entry* e = Find(j);
  return e && e->constraint;
}

bool JointSet::Connect(Entry& e) {
  ConfigurableJoint& j = *e.joint;
  const Rigidbody* own = j.GetComponent<Rigidbody>();
  const BodyRecord* a = own ? own->record_ : nullptr;
  if (!a || !a->body || !a->inWorld) return false;
  const Rigidbody* other = j.connectedBody();
  const BodyRecord* b = nullptr;
  if (other) {
    b = other->record_;
    if (!b || !b->body || !b->inWorld || b == a) return false;
    // A body in another Bullet world (a layer kept apart) cannot be held.
    const auto& objects = world_.getCollisionObjectArray();
    if (objects.findLinearSearch(b->body.get()) == objects.size()) return false;
  }
  btRigidBody& bodyA = *a->body;
  // With no connected body the joint holds to Bullet's shared fixed body, that is, to the world.
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  e.frameA = btTransform(JointBasis(j.axis(), j.secondaryAxis()), ToBt(j.anchor() * a->bakedScale));
  // The connected body's frame matches this one where the joint is made.
  e.frameB = bodyB.getCenterOfMassTransform().inverse() * bodyA.getCenterOfMassTransform() * e.frameA;
  e.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, e.frameA, e.frameB);
  btGeneric6DofSpring2Constraint& c = *e.constraint;
  // Equal limits lock the three linear axes, so the anchors stay together.
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  c.setAngularLowerLimit(btVector3(1, 1, 1));  // lower above upper: free
  c.setAngularUpperLimit(btVector3(-1, -1, -1));
  e.a = a;
  e.b = b;
  // Needs e.a and e.b already set, since it wakes those bodies.
  ApplyDrives(e);
  // Bullet's flag means the reverse: true turns collisions between the linked bodies off.
  world_.addConstraint(&c, !j.enableCollision());
  // A contact the two had before the joint would otherwise live on.
  if (!j.enableCollision() && bodyA.getBroadphaseHandle())
    world_.getPairCache()->cleanProxyFromPairs(bodyA.getBroadphaseHandle(), world_.getDispatcher());
  return true;
}

void JointSet::Drop(Entry& e) {
  if (!e.constraint) return;
  // The world holds a plain pointer to the constraint, so it must let go before the constraint is
  // freed.
  world_.removeConstraint(e.constraint.get());
  e.constraint.reset();
  e.a = e.b = nullptr;
}

void JointSet::ApplyDrives(Entry& e) {
  const ConfigurableJoint& j = *e.joint;
  btGeneric6DofSpring2Constraint& c = *e.constraint;
  // The spring rests where frame A, turned by the target, meets frame B.
  c.setFrames(e.frameA * btTransform(ToBt(j.targetRotation())), e.frameB);
  for (int i = 0; i < 3; ++i) {
    const JointDrive& d = i == 0 ? j.angularXDrive() : j.angularYZDrive();
    const int index = 3 + i;
    // A damper without a spring still needs the axis enabled to act.
    c.enableSpring(index, d.positionSpring > 0 || d.positionDamper > 0);
    c.setStiffness(index, d.positionSpring);
    c.setDamping(index, d.positionDamper);
    c.setEquilibriumPoint(index, 0);
  }
  e.capped = j.angularXDrive().maximumForce < JointDrive::kNoLimit ||
             j.angularYZDrive().maximumForce < JointDrive::kNoLimit;
  // A sleeping body would not answer the new drive.
  if (e.a && e.a->dynamic) e.a->body->activate(true);
  if (e.b && e.b->dynamic) e.b->body->activate(true);
}

void JointSet::BeforeStep() {
  // Bullet's spring has no torque cap: scale spring and damper for this
  // step so the torque they would give stays within maximumForce.
  for (auto& e : entries_) {
    if (!e->constraint || !e->capped) continue;
    btGeneric6DofSpring2Constraint& c = *e->constraint;
    const ConfigurableJoint& j = *e->joint;
    // Refreshes the angles and axes read below from the bodies' present poses.
    c.calculateTransforms();
    const btVector3 spin = c.getRigidBodyA().getAngularVelocity() - c.getRigidBodyB().getAngularVelocity();
    for (int i = 0; i < 3; ++i) {
      const JointDrive& d = i == 0 ? j.angularXDrive() : j.angularYZDrive();
      // Spring and damper count in full even when they oppose, so the estimate errs high. Spring
      // 100 at 0.5 rad and damper 10 at 2 rad/s make 70; a cap of 35 scales them to 50 and 5.
      const float torque = std::abs(d.positionSpring * c.getAngle(i)) + std::abs(d.positionDamper * spin.dot(c.getAxis(i)));
      const float scale = torque > d.maximumForce ? d.maximumForce / torque : 1.f;
      // Scaled from the drive's own values, so the caps of successive steps do not pile up.
      c.setStiffness(3 + i, d.positionSpring * scale);
      c.setDamping(3 + i, d.positionDamper * scale);
    }
  }
}

}  // namespace engine::physics_detail
