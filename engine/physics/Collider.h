#pragma once
// Base of the 3D colliders. A collider takes part in physics while it is
// enabled on an active object; it belongs to the Rigidbody on the same
// object (if any, else it is static) and sits on its object's layer.
//
// Trigger reports: a collider entering a trigger's volume (decided by the
// real shapes) gets OnTriggerEnter on every enabled component of both
// objects, and OnTriggerExit when it leaves. A collider that is disabled,
// whose object is deactivated, or whose trigger flag changes while inside
// ends its trigger pairs with exit reports after the next step, to both
// sides that still exist (the disabled one's own components are inactive
// only if its object is). A destroyed collider ends them silently: there is
// nothing left to name in the report.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsMaterial.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
class BulletScene;
}

enum class ColliderAxis { X = 0, Y = 1, Z = 2 };

// What a collider looks like to the physics layer, in its object's space.
struct ColliderShape {
  enum class Kind { Sphere, Capsule, Box };
  Kind kind = Kind::Sphere;
  float radius = 0.5f;              // sphere, capsule
  float height = 2;                 // capsule, caps included
  ColliderAxis axis = ColliderAxis::Y;  // capsule
  vec3 size{1.f};                   // box
};

class Collider : public Component {
 public:
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool on);
  const vec3& center() const { return center_; }
  void SetCenter(const vec3& c);
  const PhysicsMaterial& material() const { return material_; }
  void SetMaterial(const PhysicsMaterial& m);

  // The Rigidbody this collider moves with, or null for a static one.
  Rigidbody* attachedRigidbody() const;
  // Stable within its world from the first time it takes part: orders reports.
  uint32_t id() const { return id_; }

  virtual ColliderShape Shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 protected:
  // A shape value changed: the physics layer rebuilds this collider.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend class physics_detail::BulletScene;
  bool isTrigger_ = false;
  vec3 center_{0.f};
  PhysicsMaterial material_;
  PhysicsWorld* physics_ = nullptr;  // set while attached
  uint32_t id_ = 0;
};

namespace physics_detail {
// Scene-file checks shared by the colliders: a FieldError naming the field.
void RequireAtLeastZero(const char* field, float value);
void RequirePositive(const char* field, float value);
}  // namespace physics_detail

}  // namespace engine
