#pragma once
// Holds this object's Rigidbody to a connected one (or to the world) at the
// anchor, positions locked and rotations free, and drives the rotation with
// two angular drives: X about the primary axis, YZ about the other two.
//
// Joint space: the axes `axis` (X) and `secondaryAxis` (Y) in this body's
// space, Z their cross product, fixed when the joint is made. The drives
// pull the body toward its starting rotation relative to the connected body,
// turned in joint space by the inverse of targetRotation; the pose tables
// of the characters are written in that convention.
//
// Springs stiffer than the step can sample are lowered for that step (see
// PhysicsWorld.h), so a drive can be softer at 0.02 s than at 0.001 s.
#include "engine/core/Component.h"
#include "engine/physics/JointDrive.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class ConfigurableJoint final : public Component {
 public:
  Rigidbody* connectedBody() const;  // null: held to the world
  void SetConnectedBody(Rigidbody* body);

  const JointDrive& angularXDrive() const { return angularXDrive_; }
  void SetAngularXDrive(const JointDrive& d);
  const JointDrive& angularYZDrive() const { return angularYZDrive_; }
  void SetAngularYZDrive(const JointDrive& d);
  // Both, with one update of the constraint instead of two.
  void SetAngularDrives(const JointDrive& x, const JointDrive& yz);
  const quat& targetRotation() const { return targetRotation_; }
  void SetTargetRotation(const quat& q);

  // In this body's space; changing them remakes the joint from the bodies' poses now.
  const vec3& anchor() const { return anchor_; }
  void SetAnchor(const vec3& a);
  const vec3& axis() const { return axis_; }
  const vec3& secondaryAxis() const { return secondaryAxis_; }
  void SetAxes(const vec3& axis, const vec3& secondaryAxis);
  bool enableCollision() const { return enableCollision_; }
  // True while the joint holds in the physics world.
  bool IsConnected() const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 private:
  friend class PhysicsWorld;
  void Changed(bool rebuild);

  Ref<Rigidbody> connectedBody_;
  vec3 anchor_{0.f};
  vec3 axis_{1.f, 0.f, 0.f};
  vec3 secondaryAxis_{0.f, 1.f, 0.f};
  JointDrive angularXDrive_;
  JointDrive angularYZDrive_;
  quat targetRotation_{1.f, 0.f, 0.f, 0.f};
  bool enableCollision_ = false;
  PhysicsWorld* physics_ = nullptr;
};

}  // namespace engine
