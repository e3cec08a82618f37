#pragma once
// A body moved by physics. Dynamic by default; kinematic bodies follow their
// transform (or a physics move) and push dynamic ones without being pushed.
// Between steps the transform is the truth for what game code writes: a
// write is handed to the body before the next step (a teleport; a kinematic
// body whose parent moved travels there instead, so it pushes what it meets).
// Velocities read here are the body's as the last step left them.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyRecord;
class BulletScene;
class JointSet;
}

// Axes a body may not move or turn along (world axes). Scene files list
// names: "FreezePositionZ", "FreezeRotation", ...
enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
};

template <>
struct FieldTraits<RigidbodyConstraints> {
  static void Read(const Json& j, RigidbodyConstraints& c, FieldContext&);
  static Json Write(const RigidbodyConstraints& c, FieldContext&);
};

class Rigidbody final : public Component {
 public:
  float mass() const { return mass_; }
  void SetMass(float m);  // > 0
  bool isKinematic() const { return isKinematic_; }
  // Keeps the pose; a body turning kinematic loses its velocity.
  void SetKinematic(bool on);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  // Linear and angular drag, per second (velocity scales by e^(-drag t)).
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);

  vec3 velocity() const;
  void SetVelocity(const vec3& v);  // ignored on a kinematic body
  vec3 angularVelocity() const;     // radians per second
  void SetAngularVelocity(const vec3& w);
  // An impulse through the centre of mass: velocity += impulse / mass at once.
  void AddImpulse(const vec3& impulse);

  // Physics moves: a kinematic body travels to the target during the next
  // step (pushing what it meets); a dynamic body is placed there before it.
  void MovePosition(const vec3& position);
  // A kinematic move that pushes at most `pushSpeed`: what the body meets
  // sees it moving no faster, however short the step that carries the move
  // (a frame's walk taken in one slow-motion step would hand over hundreds
  // of units a second). Moves of either form are spread over the steps the
  // next frame runs.
  void MovePosition(const vec3& position, float pushSpeed);
  void MoveRotation(const quat& rotation);

  // Sleeping bodies are not simulated until something touches or wakes them.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // The body's pose as the physics layer holds it (the transform otherwise).
  vec3 position() const;
  quat rotation() const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 private:
  friend class PhysicsWorld;
  friend class physics_detail::BulletScene;
  friend class physics_detail::JointSet;
  void Changed();

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = kFreezeNone;
  // Held here while the body is not in a world; the body holds them otherwise.
  vec3 velocity_{0.f};
  vec3 angularVelocity_{0.f};

  PhysicsWorld* physics_ = nullptr;
  physics_detail::BodyRecord* record_ = nullptr;
};

}  // namespace engine
