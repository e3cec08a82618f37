/*
 * Keeps a joint's settings and passes them to the joints of its object's physics scene. Enabling
 * adds the joint there and disabling removes it; in between, each setter stores its value and
 * calls Changed. A new body, anchor or axis has the joint remade, while drives and the target
 * rotation are updated on the existing one.
 */
#include "engine/physics/ConfigurableJoint.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/BulletScene.h"

namespace engine {

void ConfigurableJoint::OnEnable() {
  physics_ = world().GetService<PhysicsWorld>();
  if (!physics_) {
    Log::Warning("ConfigurableJoint on " + gameObject().Path() + " has no PhysicsWorld to join");
    return;
  }
  physics_->scene(gameObject()).joints().Add(*this);
}

void ConfigurableJoint::OnDisable() {
  if (physics_) physics_->scene(gameObject()).joints().Remove(*this);
  physics_ = nullptr;
}

void ConfigurableJoint::Changed(bool rebuild) {
  // Without a physics world, or while disabled, the setters only store their values.
  if (!physics_) return;
  if (rebuild) physics_->scene(gameObject()).joints().Remake(*this);
  else physics_->scene(gameObject()).joints().UpdateDrives(*this);
}

Rigidbody* ConfigurableJoint::connectedBody() const { return connectedBody_.get(); }

void ConfigurableJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  Changed(true);
}

void ConfigurableJoint::SetAnchor(const vec3& a) {
  anchor_ = a;
  Changed(true);
}

// Takes both axes at once, so the joint is remade once and never with one new axis and one old.
void ConfigurableJoint::SetAxes(const vec3& axis, const vec3& secondaryAxis) {
  axis_ = axis;
  secondaryAxis_ = secondaryAxis;
  Changed(true);
}

void ConfigurableJoint::SetAngularXDrive(const JointDrive& d) {
  angularXDrive_ = d;
  Changed(false);
}

void ConfigurableJoint::SetAngularYZDrive(const JointDrive& d) {
  angularYZDrive_ = d;
  Changed(false);
}

// Sets both drives with a single update.
void ConfigurableJoint::SetAngularDrives(const JointDrive& x, const JointDrive& yz) {
  angularXDrive_ = x;
  angularYZDrive_ = yz;
  Changed(false);
}

void ConfigurableJoint::SetTargetRotation(const quat& q) {
  // Callers may pass any length: w 2 with x, y and z at 0 becomes w 1. glm turns an all-zero
  // quaternion into the identity.
  targetRotation_ = glm::normalize(q);
  Changed(false);
}

bool ConfigurableJoint::IsConnected() const {
  // False while disabled or without a physics world; otherwise the scene's joints decide.
  return physics_ && physics_->scene(gameObject()).joints().IsConnected(*this);
}

void ConfigurableJoint::Fields(FieldVisitor& v) {
  v("connectedBody", connectedBody_);
  v("anchor", anchor_);
  v("axis", axis_);
  v("secondaryAxis", secondaryAxis_);
  v("angularXDrive", angularXDrive_);
  v("angularYZDrive", angularYZDrive_);
  v("targetRotation", targetRotation_);
  v("enableCollision", enableCollision_);
}

}  // namespace engine
