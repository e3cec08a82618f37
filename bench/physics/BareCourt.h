#pragma once
// The same court straight on Bullet, set up as the engine sets up its own
// world (split impulse for every penetration, deterministic pairs, sleep
// thresholds, continuous collision and processing threshold 0 on balls,
// 6-DOF spring joints), with nothing around it.
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "bench/physics/Court.h"

namespace court {

class BareCourt {
 public:
  explicit BareCourt(bool rigs);
  ~BareCourt();
  void Step();
  btDiscreteDynamicsWorld& world() { return world_; }

 private:
  std::vector<Body> plan_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<btRigidBody*> bodies_;  // by plan index; null for the trigger
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints_;
  long step_ = 0;
};

}  // namespace court
