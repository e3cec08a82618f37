#include "game/opponent/EnemyControllerOld.h"

#include "engine/anim/Animator.h"
#include "engine/core/ContentError.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TrailRenderer.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/opponent/EnemyController.h"
#include "game/player/WalkCapsule.h"

using namespace engine;

namespace Zandrel {

EnemyControllerOld::EnemyControllerOld()
    : GripTrigger(Animator::StringToHash("Grip")),
      IdleTrigger(Animator::StringToHash("Idle")),
      HitTrigger(Animator::StringToHash("Hit")),
      HeavyHitTrigger(Animator::StringToHash("HeavyHit")),
      FallTrigger(Animator::StringToHash("Fall")),
      GroundTrigger(Animator::StringToHash("Ground")),
      FallingState(Animator::StringToHash("Falling")) {}

void EnemyControllerOld::Fields(FieldVisitor& v) {
  v("ball", ball);
  v("ballHoldPos", ballHoldPos);
  v("playerHitTarget", playerHitTarget);
  v("maxDrag", maxDrag);
  v("hitPower", hitPower);
  v("groundDistance", groundDistance);
  v("yOffset", yOffset);
  v("playerDistence", playerDistence);
  v("groundLayer", groundLayer);
  v("isReady", isReady);
  v("isBallInHand", isBallInHand);
  v("isFalling", isFalling);
  v("isGrounded", isGrounded);
  v("isOnHit", isOnHit);
  v("ballMagnitude", ballMagnitude);
  v("yLocalOffset1", yLocalOffset1);
  v("yLocalOffset2", yLocalOffset2);
}

void EnemyControllerOld::Start() {
  const std::string where = gameObject().Path() + ": EnemyControllerOld: ";
  if (!ball || !ballHoldPos) throw ContentError(where + "ball and ballHoldPos must be set");
  rb = GetComponent<Rigidbody>();
  ballRb = ball->GetComponent<Rigidbody>();
  animator = GetComponent<Animator>();
  capsuleCollider = GetComponent<CapsuleCollider>();
  if (!rb || !animator || !capsuleCollider || !ballRb)
    throw ContentError(where + "needs a Rigidbody, a CapsuleCollider and an Animator, and a ball with a Rigidbody");
  if (Transform* p = ball->transform().parent()) ballDefaultParent = &p->gameObject();
  gameManager = GameManager::Instance();
  ballTrail = ball->GetComponent<TrailRenderer>();
  physics = world().GetService<PhysicsWorld>();
}

void EnemyControllerOld::Update() {
  ballMagnitude = glm::length(ballRb->velocity());
  GroundProbe();
  if (gameManager && gameManager->currGameState == GameState::Playing && !isOnHit && !isBallInHand && isReady) {
    isReady = false;
    MoveNearBall();
  }
}

void EnemyControllerOld::GroundProbe() {
  if (!rb->useGravity() || isBallInHand) {
    isFalling = false;
    return;
  }
  const vec3 origin = transform().position() + vec3(0, yOffset, 0);
  isGrounded = physics && physics->Raycast(origin, vec3(0, -1, 0), groundDistance, groundLayer);
  if (isGrounded) {
    animator->ResetTrigger(GroundTrigger);
    if (isFalling) {
      animator->ResetTrigger(FallTrigger);
      animator->SetTrigger(GroundTrigger);
      isFalling = false;
    } else if (animator->IsInState(FallingState)) {
      animator->SetTrigger(GroundTrigger);
    }
  } else if (!isFalling) {
    animator->SetTrigger(FallTrigger);
    isFalling = true;
  }
}

void EnemyControllerOld::MoveNearBall() {
  ballRb->SetKinematic(true);
  rb->SetUseGravity(false);
  rb->SetVelocity(vec3(0.f));
  animator->SetTrigger(GripTrigger);
  if (ballTrail) ballTrail->SetEnabled(false);
  isBallInHand = true;
  ball->transform().SetParent(&ballHoldPos->transform(), true);
  ball->transform().SetLocalPosition(vec3(0.f));
  // Physics takes the hand's pose at its next step: the body still reports where the ball lay.
  const vec3 p = ballRb->position();
  StartRoutine(DoMove(p, 1.f, [this] { StartRoutine(WaitForBallHiting()); }));
}

Routine EnemyControllerOld::DoMove(vec3 targetPos, float duration, std::function<void()> onComplete) {
  const double start = world().time().time;
  Collider* results[4] = {};
  while (world().time().time - start <= duration) {
    const WalkCapsule c = WalkCapsule::Build(transform(), *capsuleCollider, yLocalOffset1, yLocalOffset2);
    const bool blocked = physics && physics->OverlapCapsule(c.lower, c.upper, c.radius, results, 4, groundLayer) > 0;
    if (!blocked) {
      const vec3 p = rb->position();
      const double e = world().time().time - start;
      rb->MovePosition(p + (targetPos - p) * static_cast<float>(e / duration));
    }
    co_await NextFrame{};
  }
  if (onComplete) onComplete();
}

Routine EnemyControllerOld::WaitForBallHiting() {
  co_await WaitSeconds{world().random().Range(0.5f, 3.f)};
  if (!isBallInHand) co_return;
  ReleaseBall();
  const auto [target, factor] = GetTargetPos();
  ballRb->AddImpulse(EnemyController::AimImpulse(target, ball->transform().position(), factor, maxDrag, hitPower));
  animator->SetTrigger(IdleTrigger);
  StartRoutine(WaitToSetReady());
}

std::pair<vec3, float> EnemyControllerOld::GetTargetPos() {
  const vec3 b = ball->transform().position();
  if (world().random().Range(0, 2) == 1 && playerHitTarget &&
      glm::distance(playerHitTarget->transform().position(), b) < playerDistence)
    return {playerHitTarget->transform().position(), 5.f};
  return {LevelManager::Instance()->GetTargetFromLevel(ball->transform()).position(), 1.f};
}

void EnemyControllerOld::ReleaseBall() {
  isBallInHand = false;
  if (ballTrail) ballTrail->SetEnabled(true);
  ball->transform().SetParent(ballDefaultParent ? &ballDefaultParent->transform() : nullptr, true);
  ballRb->SetKinematic(false);
  rb->SetUseGravity(true);
}

Routine EnemyControllerOld::WaitToSetReady() {
  co_await WaitSeconds{2};
  const double t0 = world().time().time;
  const float longest = GetSuccessProbability(40) ? world().random().Range(2.f, 3.f) : world().random().Range(4.f, 8.f);
  for (;;) {
    const float settled = world().random().Range(0.1f, 1.f);
    if (glm::length(ballRb->velocity()) > settled && world().time().time - t0 < longest) {
      co_await NextFrame{};
      continue;
    }
    isReady = true;
    co_return;
  }
}

bool EnemyControllerOld::GetSuccessProbability(int chancePercentage) {
  return EnemyController::SuccessDraw(chancePercentage, world().random());
}

void EnemyControllerOld::OnCollisionEnter(const Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag("PlayerBall") || isOnHit) return;
  if (!collision.rigidbody) return;
  // The strike's speed: inside the report the ball's own velocity is already the rebound.
  const float speed = glm::length(collision.relativeVelocity);
  if (!(speed > 5)) return;
  float stun;
  if (speed < 15) {
    animator->SetTrigger(HitTrigger);
    stun = world().random().Range(2.f, 4.f);
  } else {
    animator->SetTrigger(HeavyHitTrigger);
    stun = world().random().Range(5.f, 8.f);
  }
  StartRoutine(WaitAfterGettingHit(stun));
}

Routine EnemyControllerOld::WaitAfterGettingHit(float resetTime) {
  isOnHit = true;
  isReady = false;
  ReleaseBall();  // even when the ball is not in the hand
  animator->ResetTrigger(FallTrigger);
  animator->ResetTrigger(GroundTrigger);
  animator->ResetTrigger(GripTrigger);
  co_await WaitSeconds{resetTime};
  isOnHit = false;
  co_await WaitSeconds{world().random().Range(2.f, 4.f)};
  isReady = true;
}

}  // namespace Zandrel
