#pragma once
// A bare Bullet world doing the physics a game world does, frame by frame:
// before each frame it is brought to the game's state (which objects take
// part, their shapes built as the engine builds them, poses, velocities,
// sleep, gravity, kinematic flags), after it the kinematic bodies are given
// the moves the game's step carried them through; then it steps as many
// times as the game did. Both worlds meet the same contacts in a step, so
// stepping this one costs what the game's Bullet step costs without the
// engine's layer around it. Nothing here is read back into the game.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsMaterial.h"

namespace engine {
class World;
class SceneObject;
class Rigidbody;
class Collider;
}  // namespace engine

namespace match_bench {

class BareMirror {
 public:
  BareMirror();
  ~BareMirror();
  BareMirror(const BareMirror&) = delete;
  BareMirror& operator=(const BareMirror&) = delete;

  // Before the game's frame: the game's bodies as its next step starts from them.
  void Sync(const engine::World& world);
  // After the game's frame that ran `steps` steps of `dt`: where its
  // kinematic bodies went during them.
  void Follow(const engine::World& world, long steps, double dt);
  // Before bare step `i` of the frame (untimed): the kinematic bodies' poses
  // for that step.
  void PoseKinematic(long i);
  void Step(double dt);
  // Bullet objects in the world (bodies and triggers).
  int objects() const { return world_.getNumCollisionObjects(); }

  struct Trigger {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    btTransform local;
  };
  struct Record {
    const engine::SceneObject* object = nullptr;
    const engine::Rigidbody* rigidbody = nullptr;
    std::vector<uint32_t> signature;  // what it was built from
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btCollisionShape> wrapper;  // compound or empty shape
    std::unique_ptr<btRigidBody> body;
    std::vector<Trigger> triggers;
    engine::PhysicsMaterial material;
    bool dynamic = false, kinematic = false, ball = false, seen = false;
    // Kinematic moves of the frame: from `start` to `end` in `steps` steps
    // (`start` is also a dynamic body's pose at the frame's start).
    btTransform start, end;
    btVector3 linear{0, 0, 0}, angular{0, 0, 0};
  };

 private:
  void Build(Record& r, const std::vector<engine::Collider*>& colliders);
  void TakeOut(Record& r);

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::vector<std::unique_ptr<Record>> records_;  // in the world's order of components
  std::unordered_map<const engine::SceneObject*, Record*> byObject_;
  std::vector<uint32_t> signature_;  // scratch
  long steps_ = 0;
  double dt_ = 0;
};

}  // namespace match_bench
