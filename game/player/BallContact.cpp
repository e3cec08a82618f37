#include "game/player/BallContact.h"

#include <cstdio>

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/GameTrace.h"
#include "game/Wiring.h"
#include "game/audio/SoundManager.h"
#include "game/match/GameManager.h"

using namespace engine;

namespace Zandrel {

void BallContact::Start() {
  rb = GetComponent<Rigidbody>();
  sounds_ = &RequiredInstance<SoundManager>(*this, "SoundManager");
  if (vibrates_) game_ = &RequiredInstance<GameManager>(*this, "GameManager");
}

void BallContact::OnCollisionEnter(const Collision& collision) {
  // The speed the ball struck with, as the report gives it: velocities read
  // now are already the ones after the bounce.
  const float s = glm::length(collision.relativeVelocity);
  GameTrace::NoteContactSpeed(s);
  if (s < static_cast<float>(ballBounceMagnitude)) return;
  if (sounds_->ballSound) sounds_->ballSound->Play();
  if (vibrates_) game_->Vibrate();
  const bool wall = collision.gameObject && collision.gameObject->CompareTag("Wall");
  if (GameTrace::Enabled()) {
    char text[160];
    std::snprintf(text, sizeof text, "contact %s %s speed %.2f", name().c_str(),
                  collision.gameObject ? collision.gameObject->name().c_str() : "?", s);
    GameTrace::Event(world(), text);
  }
  if (wall) CollisionEffect(collision);
}

void BallContact::CollisionEffect(const Collision& collision) {
  if (collision.contacts.empty()) return;
  const vec3 p = collision.contacts.front().point;
  const vec3 n = collision.contacts.front().normal;
  // The two turns are the same for every hit: worked out once.
  static const quat kFloor = Euler({-90, 0, 0});  // floor or ceiling
  static const quat kSide = Euler({0, -90, -90});  // a side face
  if (n.x == 0 && n.y != 0) Burst(p, kFloor);
  if (n.y == 0 && n.x != 0) Burst(p, kSide);
}

void BallContact::Burst(const vec3& at, const quat& turn) {
  if (!colEffect) return;
  std::erase_if(bursts_, [](const Ref<ParticleSystem>& b) { return !b; });
  ParticleSystem* burst = nullptr;
  for (auto& b : bursts_)
    if (b->isIdle() && b->isActiveAndEnabled()) {
      burst = b.get();
      break;
    }
  if (burst) {
    burst->transform().SetPositionAndRotation(at, turn);
    burst->Reseed();
  } else {
    SceneObject& copy = world().Instantiate(colEffect->gameObject(), at, turn);
    // The template may be kept hidden in the scene; its copies show.
    copy.SetActive(true);
    burst = copy.GetComponent<ParticleSystem>();
    if (burst) {
      burst->destroyWhenDone = false;  // kept for the next hit
      bursts_.emplace_back(burst);
    }
  }
  if (burst) burst->Play();
  colEffect->Play();
}

}  // namespace Zandrel
