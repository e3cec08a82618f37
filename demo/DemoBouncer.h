#pragma once
// Keeps the demo's ball bouncing. With a Rigidbody in a physics world it
// only tops up the speed that contacts lose, so the bounces stay the same
// height; without one it moves the object itself inside a box (floor and
// two side walls) under gravity. Each floor bounce plays the burst.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

class Rigidbody;

class DemoBouncer : public Component {
 public:
  vec3 velocity{3.5f, 0, 0};
  float gravity = 9.81f;
  float floorY = 0;  // the height of the object's centre on the floor
  float minX = -3, maxX = 3;
  float bounceSpeed = 9;  // upward speed after each floor bounce
  Ref<ParticleSystem> floorBurst;

  void Fields(FieldVisitor& v) override {
    v("velocity", velocity);
    v("gravity", gravity);
    v("floorY", floorY);
    v("minX", minX);
    v("maxX", maxX);
    v("bounceSpeed", bounceSpeed);
    v("floorBurst", floorBurst);
  }
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision& c) override;

 private:
  void Puff(vec3 at);
  Rigidbody* body_ = nullptr;
};

}  // namespace engine
