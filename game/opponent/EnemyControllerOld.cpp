/*
 * Drives an opponent through a repeating cycle of grabbing its ball, walking to where it lay,
 * waiting and throwing, and interrupts that with a stun when a player's ball strikes. Start must
 * succeed first, since the other methods use most of its pointers unchecked. Update opens a cycle
 * only while isReady is set and neither isOnHit nor isBallInHand is; from there MoveNearBall,
 * WaitForBallHiting and WaitToSetReady hand over to one another. A hit breaks in through
 * OnCollisionEnter, whose routine takes the ball out of the hand and later makes the character
 * ready again.
 */
#include "game/opponent/EnemyControllerOld.h"

#include "engine/anim/Animator.h"
#include "engine/core/ContentError.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TrailRenderer.h"
#include "game/Wiring.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/opponent/EnemyController.h"
#include "game/character/BallSettle.h"
#include "game/character/CharacterWalk.h"
#include "game/character/HitStrength.h"

using namespace engine;

namespace Zandrel {

EnemyControllerOld::EnemyControllerOld() = default;

// Visits the public settings and state flags under their own names; the pointers that Start looks
// up are left out.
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
  // Remembered so that ReleaseBall can put the ball back; without a parent this stays empty and
  // the ball returns to having none.
  if (Transform* p = ball->transform().parent()) ballDefaultParent = &p->gameObject();
  gameManager = &RequiredInstance<GameManager>(*this, "GameManager");
  levels_ = &RequiredInstance<LevelManager>(*this, "LevelManager");
  ballTrail = ball->GetComponent<TrailRenderer>();
  physics = world().GetService<PhysicsWorld>();
  // The qualified name is needed because inside this class plain GroundProbe means the method, not
  // the type.
  probe_ = Zandrel::GroundProbe{yOffset, groundDistance, groundLayer, Zandrel::GroundProbe::Style::Earlier,
                       Animator::StringToHash("Falling")};
}

void EnemyControllerOld::Update() {
  ballMagnitude = glm::length(ballRb->velocity());
  GroundProbe();
  if (gameManager->currGameState == GameState::Playing && !isOnHit && !isBallInHand && isReady) {
    // Cleared before the grab so that the next cycle waits until a routine has made the character
    // ready again.
    isReady = false;
    MoveNearBall();
  }
}

void EnemyControllerOld::GroundProbe() {
  // From MoveNearBall until ReleaseBall gravity is off and the ball is in hand, so a walking
  // character never counts as falling. isGrounded keeps its last value meanwhile.
  if (!rb->useGravity() || isBallInHand) {
    isFalling = false;
    return;
  }
  // Without a physics world the probe is skipped and isGrounded becomes false.
  isGrounded = physics && probe_.Run(*physics, transform().position(), isFalling, *animator, triggers_);
}

void EnemyControllerOld::MoveNearBall() {
  // The ball stops obeying physics before it is hung on the hand, and the character loses its
  // gravity and speed so that only the walk moves it.
  ballRb->SetKinematic(true);
  rb->SetUseGravity(false);
  rb->SetVelocity(vec3(0.f));
  animator->SetTrigger(triggers_.grip);
  if (ballTrail) ballTrail->SetEnabled(false);
  isBallInHand = true;
  ball->transform().SetParent(&ballHoldPos->transform(), true);
  ball->transform().SetLocalPosition(vec3(0.f));
  // Physics takes the hand's pose at its next step: the body still reports where the ball lay.
  const vec3 p = ballRb->position();
  const CharacterWalk::Body body{rb, capsuleCollider, physics, groundLayer, yLocalOffset1, yLocalOffset2};
  CharacterWalk::Rules rules;
  rules.realClock = false;
  rules.stopWhenBlocked = false;
  // The wait for the throw is passed as the walk's callback, so the walk carries the cycle on.
  StartRoutine(CharacterWalk::Run(*this, body, p, 1.f, rules, [this] { StartRoutine(WaitForBallHiting()); }));
}

Routine EnemyControllerOld::WaitForBallHiting() {
  co_await WaitSeconds{world().random().Range(0.5f, 3.f)};
  // A hit during the wait has already released the ball, so there is nothing left to throw.
  if (!isBallInHand) co_return;
  // The ball must be off the hand and no longer kinematic before it is given an impulse.
  ReleaseBall();
  const auto [target, factor] = GetTargetPos();
  ballRb->AddImpulse(EnemyController::AimImpulse(target, ball->transform().position(), factor, maxDrag, hitPower));
  animator->SetTrigger(triggers_.idle);
  StartRoutine(WaitToSetReady());
}

std::pair<vec3, float> EnemyControllerOld::GetTargetPos() {
  const vec3 b = ball->transform().position();
  // The player is chosen only if the draw gives 1, the marker is set and it lies nearer to the
  // ball than playerDistence. With the default 4, a marker 3 units away qualifies and one exactly
  // 4 away does not. In the other cases the level supplies the target, with factor 1 instead of 5.
  if (world().random().Range(0, 2) == 1 && playerHitTarget &&
      glm::distance(playerHitTarget->transform().position(), b) < playerDistence)
    return {playerHitTarget->transform().position(), 5.f};
  return {levels_->GetTargetFromLevel(ball->transform()).position(), 1.f};
}

// Undoes MoveNearBall for both a throw and a hit. It only sets states, so calling it with the ball
// already free is harmless to the cycle.
void EnemyControllerOld::ReleaseBall() {
  isBallInHand = false;
  if (ballTrail) ballTrail->SetEnabled(true);
  ball->transform().SetParent(ballDefaultParent ? &ballDefaultParent->transform() : nullptr, true);
  ballRb->SetKinematic(false);
  rb->SetUseGravity(true);
}

Routine EnemyControllerOld::WaitToSetReady() {
  co_await BallSettle::Run(*this, *ballRb, BallSettle::Waits{}, [this](int c) { return GetSuccessProbability(c); },
                           isReady);
}

bool EnemyControllerOld::GetSuccessProbability(int chancePercentage) {
  return EnemyController::SuccessDraw(chancePercentage, world().random());
}

void EnemyControllerOld::OnCollisionEnter(const Collision& collision) {
  // Strikes during a stun are ignored, so they neither lengthen it nor start a second one.
  if (!collision.gameObject || !collision.gameObject->CompareTag("PlayerBall") || isOnHit) return;
  if (!collision.rigidbody) return;
  // The strike's speed: inside the report the ball's own velocity is already the rebound.
  const float speed = glm::length(collision.relativeVelocity);
  const HitStrength strength = HitRules::Earlier().Classify(speed);
  if (strength == HitStrength::None) return;
  animator->SetTrigger(strength == HitStrength::Heavy ? triggers_.heavyHit : triggers_.hit);
  const float stun = HitRules::StunSeconds(strength, world().random());
  StartRoutine(WaitAfterGettingHit(stun));
}

// Holds the character for the stun and then for a further pause of 2 to 4 seconds. With a
// resetTime of 1 it can be hit again after 1 second, but this routine makes it ready only 3 to 5
// seconds after the hit.
Routine EnemyControllerOld::WaitAfterGettingHit(float resetTime) {
  isOnHit = true;
  isReady = false;
  ReleaseBall();  // even when the ball is not in the hand
  // Triggers still pending from before the hit are dropped so that they don't play out during or
  // after the stun.
  animator->ResetTrigger(triggers_.fall);
  animator->ResetTrigger(triggers_.ground);
  animator->ResetTrigger(triggers_.grip);
  co_await WaitSeconds{resetTime};
  isOnHit = false;
  co_await WaitSeconds{world().random().Range(2.f, 4.f)};
  isReady = true;
}

}  // namespace Zandrel
