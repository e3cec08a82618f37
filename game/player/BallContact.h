#pragma once
// What both balls do when they strike something: the bounce sound at or
// above their bounce speed and, on a wall, a burst turned to the wall's
// face. The twins differ in their threshold and in the vibration.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace Zandrel {

class GameManager;
class SoundManager;

class BallContact : public engine::Component {
 public:
  int ballBounceMagnitude = 1;
  engine::Ref<engine::ParticleSystem> colEffect;
  engine::Ref<engine::Rigidbody> rb;

  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  explicit BallContact(int bounceMagnitude, bool vibrates)
      : ballBounceMagnitude(bounceMagnitude), vibrates_(vibrates) {}

 private:
  void CollisionEffect(const engine::Collision& collision);
  void Burst(const engine::vec3& at, const engine::quat& turn);
  bool vibrates_;
  SoundManager* sounds_ = nullptr;  // checked at Start
  GameManager* game_ = nullptr;     // only for the one that vibrates
  // Copies of colEffect made so far; an idle one is used again rather than
  // copying the template for every hit.
  std::vector<engine::Ref<engine::ParticleSystem>> bursts_;
};

}  // namespace Zandrel
