#pragma once
// A ball just let go from the hand starts inside or against its thrower's
// body; it must not strike its own thrower on the way out. The pair is kept
// apart from the release until the ball is clear of the thrower's capsule.
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class CapsuleCollider;
class PhysicsWorld;
class SceneObject;
}  // namespace engine

namespace Zandrel {

class OwnBallFilter {
 public:
  // At the release, before the ball's first step.
  void Begin(engine::PhysicsWorld& physics, engine::SceneObject& thrower, engine::SceneObject& ball);
  // Every frame: lets the pair touch again once the ball is clear of the
  // capsule and not heading back into it.
  void Update(const engine::CapsuleCollider& throwerCapsule, const engine::vec3& ballVelocity);
  // At once (the ball is back in a hand).
  void End();
  bool active() const { return active_; }

 private:
  engine::PhysicsWorld* physics_ = nullptr;
  engine::Ref<engine::SceneObject> thrower_, ball_;
  bool active_ = false;
};

}  // namespace Zandrel
