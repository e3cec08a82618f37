#pragma once
// The earlier form of the opponent: the same cycle and stun without
// identity, eyes, stun effect or sound. Its steps differ in places: the
// walk runs on game time and slides past blocks instead of stopping, every
// throw wait that still holds the ball throws, throws at the player aim at
// a marker with five times the force, and hits count from above 5.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/LayerMask.h"
#include "game/character/CharacterTriggers.h"
#include "game/character/GroundProbe.h"

namespace engine {
class Animator;
class CapsuleCollider;
class PhysicsWorld;
class Rigidbody;
class SphereCollider;
class TrailRenderer;
}  // namespace engine

namespace Zandrel {

class GameManager;
class LevelManager;

class EnemyControllerOld : public engine::Component {
 public:
  EnemyControllerOld();

  engine::Ref<engine::SceneObject> ball;
  engine::Ref<engine::SceneObject> ballHoldPos;
  engine::Ref<engine::SceneObject> playerHitTarget;
  float maxDrag = 10;
  float hitPower = 5;
  float groundDistance = 1;
  float yOffset = 0.5f;
  float playerDistence = 4;
  engine::LayerMask groundLayer{0u};
  bool isReady = true;
  bool isBallInHand = false;
  bool isFalling = false;
  bool isGrounded = false;
  bool isOnHit = false;
  float ballMagnitude = 0;
  float yLocalOffset1 = 0.08f;
  float yLocalOffset2 = 0.11f;

  std::pair<engine::vec3, float> GetTargetPos();
  bool GetSuccessProbability(int chancePercentage);

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void GroundProbe();
  void MoveNearBall();
  void ReleaseBall();
  engine::Routine WaitForBallHiting();
  engine::Routine WaitToSetReady();
  engine::Routine WaitAfterGettingHit(float resetTime);

  engine::Rigidbody* rb = nullptr;
  engine::Rigidbody* ballRb = nullptr;
  engine::Animator* animator = nullptr;
  engine::CapsuleCollider* capsuleCollider = nullptr;
  engine::Ref<engine::SceneObject> ballDefaultParent;
  GameManager* gameManager = nullptr;  // the scene's managers, checked at Start
  LevelManager* levels_ = nullptr;
  engine::TrailRenderer* ballTrail = nullptr;
  engine::PhysicsWorld* physics = nullptr;

  Zandrel::GroundProbe probe_;
  const CharacterTriggers triggers_{};
};

}  // namespace Zandrel
