#pragma once
// What the physics layer keeps per scene object that has physics
// components: its Rigidbody and colliders, and the Bullet objects built
// from them (one rigid body for the solid colliders, one collision object
// per trigger).
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/bullet/BulletConvert.h"

namespace engine {
class Collider;
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace engine::physics_detail {

struct BodyRecord;

// The user pointer of every Bullet object we add. Contact points name
// colliders through it after every step: the first collider and what
// tells a point's collider are kept here, beside the pointer Bullet holds.
struct CollisionProxy {
  BodyRecord* record = nullptr;
  Collider* trigger = nullptr;  // set on a trigger's own object
  Collider* first = nullptr;    // the trigger, or the body's first solid collider
  uint32_t firstId = 0;
  uint32_t parts = 0;     // solid colliders of a compound body
  bool compound = false;  // a point names its collider by child index
  bool ball = false;      // BodyRecord::ball
};

// The transform and its ancestors with their versions, as last handed to
// Bullet: a later write anywhere on the chain shows as a change.
class TransformStamp {
 public:
  enum class Change { None, Ancestors, Own };
  // True when the chain is not the one recorded before (another
  // transform or another parent anywhere on it). Inline for the same
  // transform without parents, as most bodies written back after a step are.
  bool Record(const Transform& t) {
    if (self_ == &t && !t.parent() && ancestors_.empty()) {
      version_ = t.version();
      return false;
    }
    return RecordChain(t);
  }
  // Asked of every body before every step: inline, the transform's own
  // version kept here (most bodies have no parent).
  Change Compare(const Transform& t) const {
    if (self_ != &t || version_ != t.version()) return Change::Own;
    const size_t n = ancestors_.size();
    const auto* c = ancestors_.data();
    size_t i = 0;
    for (const Transform* p = t.parent(); p; p = p->parent(), ++i)
      if (i >= n || c[i].first != p || c[i].second != p->version()) return Change::Ancestors;
    return i == n ? Change::None : Change::Ancestors;
  }
  int depth() const { return self_ ? 1 + static_cast<int>(ancestors_.size()) : 0; }
  // Marks the recorded chain (see Transform::MarkMirrored); right after a
  // look at every body, when the recorded chains are the live ones.
  void Mark() const {
    if (self_) self_->MarkMirrored(false);
    for (const auto& a : ancestors_) a.first->MarkMirrored(true);
  }

 private:
  bool RecordChain(const Transform& t);

  const Transform* self_ = nullptr;
  uint64_t version_ = 0;
  std::vector<std::pair<const Transform*, uint64_t>> ancestors_;
};

struct TriggerPart {
  Collider* collider = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;
  btTransform local;  // the collider's centre in its object's space
  CollisionProxy proxy;
};

struct BodyRecord {
  // What the walks before and after each step and the contact reports
  // read come first, together (records lie far apart from each other).
  SceneObject* object = nullptr;
  TransformStamp stamp;
  // What the last step's contact reports read: a dynamic body's velocity
  // as the step began, a kinematic one's speed during it, else zero.
  vec3 preVelocity{0.f};
  // A dynamic body's velocity as the next step begins: noted after each
  // step and at every change between steps (only Rigidbody and the scene
  // change velocities outside a step).
  vec3 startVelocity{0.f};
  void NoteVelocity() {
    if (dynamic) startVelocity = ToVec(body->getLinearVelocity());
  }
  bool writeBack = false;  // a kinematic body moved by a physics move this step
  bool dynamic = false;    // simulated: a Rigidbody that is not kinematic
  bool kinematic = false;
  bool ball = false;
  bool compound = false;
  bool inWorld = false;
  bool posedSinceStep = false;  // a pose was handed to Bullet since its last step (in the scene's list)
  std::vector<std::unique_ptr<TriggerPart>> triggers;
  CollisionProxy proxy;

  uint64_t order = 0;  // creation sequence
  Rigidbody* rigidbody = nullptr;
  std::vector<Collider*> colliders;  // in the order they joined

  // Built by BulletScene::Rebuild.
  std::unique_ptr<btRigidBody> body;  // present while there is a Rigidbody or a solid collider
  std::vector<std::unique_ptr<btCollisionShape>> solidShapes;
  std::unique_ptr<btCollisionShape> wrapper;  // compound (or empty shape) around solidShapes
  std::vector<Collider*> solids;              // child i of the body's shape
  vec3 bakedScale{1.f};
  PhysicsMaterial material;  // of the first solid collider

  bool hasMovePosition = false, hasMoveRotation = false;
  vec3 movePosition{0.f};
  float movePushSpeed = -1;  // none
  quat moveRotation{1.f, 0.f, 0.f, 0.f};
  bool moveQueued = false;  // in the scene's list of pending moves
};

}  // namespace engine::physics_detail
