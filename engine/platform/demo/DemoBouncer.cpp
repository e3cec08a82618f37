/*
 * Steps velocity and position by the frame time, then corrects floor and wall hits before writing
 * the transform.
 */
#include "engine/platform/demo/DemoBouncer.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

void DemoBouncer::Update() {
  const float dt = static_cast<float>(world().time().deltaTime);
  vec3 p = transform().position();
  velocity.y -= gravity * dt;
  p += velocity * dt;
  if (p.y < floorY) {
    p.y = floorY;
    // Set, not reflected, so every bounce peaks alike: 9 against gravity 9.81 rises about 4.1.
    velocity.y = bounceSpeed;
    if (auto* burst = floorBurst.get()) {
      burst->transform().SetPosition({p.x, floorY, p.z});
      burst->Play();
    }
  }
  if (p.x < minX || p.x > maxX) {
    // Clamping onto the limit stops the next frame from flipping velocity.x again.
    p.x = p.x < minX ? minX : maxX;
    velocity.x = -velocity.x;
  }
  transform().SetPosition(p);
  transform().Rotate({0, 0, -velocity.x * dt * 90});
}

}  // namespace engine
