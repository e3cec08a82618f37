#pragma once
// Keeps an object bouncing inside a box (floor, ceiling-free, two side
// walls) under gravity, for the demo scene while it has no physics. Each
// bounce off the floor plays the optional burst.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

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
  void Update() override;
};

}  // namespace engine
