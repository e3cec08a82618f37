#pragma once
// A bare Bullet world holding the same bodies as a game world at one
// moment: each collider's shape, pose and scale, each body's mass, damping,
// axis locks, kinematic flag and ball settings, triggers as contact-free
// objects, with the engine's sleep thresholds and material combining.
// Stepping it costs what stepping those bodies costs without the engine's
// layer around them.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/PhysicsMaterial.h"

namespace engine {
class World;
}

namespace match_bench {

class BareMirror {
 public:
  explicit BareMirror(const engine::World& world);
  ~BareMirror();
  void Step(double dt);
  int bodies() const { return static_cast<int>(objects_.size()); }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<engine::PhysicsMaterial> materials_;  // by each object's user index
};

}  // namespace match_bench
