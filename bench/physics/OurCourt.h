#pragma once
// The court through the engine: scene objects with Rigidbody, colliders and
// ConfigurableJoint in a World with a PhysicsWorld, reports going to a
// counting component on every object.
#include "bench/physics/Court.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace court {

class OurCourt {
 public:
  explicit OurCourt(bool rigs);
  void Step();
  engine::PhysicsWorld& physics() { return *physics_; }
  long reports() const;

 private:
  std::vector<Body> plan_;
  engine::World world_;
  engine::PhysicsWorld* physics_;
  std::vector<engine::Rigidbody*> bodies_;
  long step_ = 0;
};

}  // namespace court
