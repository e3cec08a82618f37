#include "game/player/PlayerController.h"
#include "game/player/WalkCapsule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/GameTrace.h"
#include "game/audio/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/player/ArrowGenerator.h"
#include "game/player/TraceText.h"

using namespace engine;

namespace Zandrel {

void PlayerController::Fields(FieldVisitor& v) {
  v("ball", ball);
  v("ballHoldPos", ballHoldPos);
  v("arrow", arrow);
  v("stunnedEffect", stunnedEffect);
  v("arrowRotSpeed", arrowRotSpeed);
  v("reverseForce", reverseForce);
  v("maxDrag", maxDrag);
  v("hitPower", hitPower);
  v("groundDistance", groundDistance);
  v("yOffset", yOffset);
  v("groundLayer", groundLayer);
  v("isBallInHand", isBallInHand);
  v("isFalling", isFalling);
  v("isOnHit", isOnHit);
  v("yLocalOffset1", yLocalOffset1);
  v("yLocalOffset2", yLocalOffset2);
}

void PlayerController::Start() {
  rb = GetComponent<Rigidbody>();
  animator = GetComponent<Animator>();
  capsuleCollider = GetComponent<CapsuleCollider>();
  if (ball) {
    ballRb = ball->GetComponent<Rigidbody>();
    ballCollider = ball->GetComponent<SphereCollider>();
    ballTrail = ball->GetComponent<TrailRenderer>();
    Transform* parent = ball->transform().parent();
    ballDefaultParent = parent ? &parent->gameObject() : nullptr;
  }
  gameManager = GameManager::Instance();
  if (arrow) {
    arrowGenerator = arrow->GetComponent<ArrowGenerator>();
    arrowMesh = arrow->GetComponent<MeshRenderer>();
  }
  mainCamera = Camera::main(world());
  input_ = world().GetService<Input>();
  physics_ = world().GetService<PhysicsWorld>();
  if (arrowGenerator) arrowGenerator->stemLength = 0;

  gripId_ = Animator::StringToHash("Grip");
  idleId_ = Animator::StringToHash("Idle");
  hitId_ = Animator::StringToHash("Hit");
  heavyHitId_ = Animator::StringToHash("HeavyHit");
  fallId_ = Animator::StringToHash("Fall");
  groundId_ = Animator::StringToHash("Ground");
}

void PlayerController::Update() {
  GroundProbe();
  HandleTouch();
}

void PlayerController::GroundProbe() {
  if (!rb || !physics_) return;
  if (!rb->useGravity() || isOnHit) {
    isFalling = false;
    return;
  }
  const vec3 origin = transform().position() + vec3(0, yOffset, 0);
  if (physics_->Raycast(origin, vec3(0, -1, 0), groundDistance, groundLayer)) {
    if (isFalling) {
      isFalling = false;
      if (animator) animator->SetTrigger(groundId_);
    }
  } else if (!isFalling) {
    if (animator) {
      animator->ResetTrigger(groundId_);
      animator->SetTrigger(fallId_);
    }
    isFalling = true;
  }
}

void PlayerController::HandleTouch() {
  const bool playing = gameManager && gameManager->currGameState == GameState::Playing;
  if (!playing || isOnHit || !input_ || input_->touchCount() < 1) {
    lastPhase_ = -1;
    return;
  }
  const Touch& touch = input_->GetTouch(0);
  touchPosition_ = touch.position;
  if (static_cast<int>(touch.phase) != lastPhase_ && GameTrace::Enabled())
    GameTrace::Event(world(), std::string("touch ") + TouchPhaseName(touch.phase) + " at " +
                                  TraceVec(TouchWorldPoint(touch.position)));
  lastPhase_ = static_cast<int>(touch.phase);
  switch (touch.phase) {
    case TouchPhase::Began: DragStart(); break;
    case TouchPhase::Moved: Dragging(); break;
    case TouchPhase::Ended: DragReleased(); break;
    case TouchPhase::Stationary:
    case TouchPhase::Canceled: break;
  }
}

vec3 PlayerController::TouchWorldPoint(const vec2& screen) const {
  if (!mainCamera) return vec3(screen, 0.f);
  const float depth = -mainCamera->transform().position().z;
  const vec3 p = mainCamera->ScreenToWorldPoint({screen.x, screen.y, depth});
  return {p.x, p.y, 0.f};
}

void PlayerController::DragStart() {
  isDragged_ = false;
  dragStartPos_ = TouchWorldPoint(touchPosition_);
  if (arrowGenerator) arrowGenerator->stemLength = 0;
  if (!ball || !ballRb) return;
  ballRb->SetKinematic(true);
  const vec3 p = ball->transform().position();
  if (ballCollider) ballCollider->SetEnabled(false);
  if (ballTrail) ballTrail->SetEnabled(false);
  if (ballHoldPos) {
    ball->transform().SetParent(&ballHoldPos->transform(), true);
    ball->transform().SetLocalPosition(vec3(0.f));
  }
  isBallInHand = true;
  if (rb) {
    rb->SetUseGravity(false);
    rb->SetKinematic(true);
  }
  if (animator) animator->SetTrigger(gripId_);
  SlowMotion();
  StartRoutine(DoMove(p, 0.2f, nullptr));
}

void PlayerController::Dragging() {
  if (!isBallInHand) return;
  if (arrowMesh) arrowMesh->SetEnabled(true);
  isDragged_ = true;
  const vec3 d = TouchWorldPoint(touchPosition_) - dragStartPos_;
  const float length = glm::length(d);
  if (arrowGenerator) arrowGenerator->stemLength = std::min(length, maxDrag);
  forceTowards_ = d;
  arrowDir_ = length > 1e-5f ? d / length : vec3(0.f);
  arrowAngle_ = std::atan2(arrowDir_.y, arrowDir_.x) * kRad2Deg;
  if (arrow)
    if (Transform* pivot = arrow->transform().parent()) {
      const float t = std::clamp(arrowRotSpeed * static_cast<float>(world().time().deltaTime), 0.f, 1.f);
      pivot->SetRotation(glm::slerp(pivot->rotation(), AngleAxis(arrowAngle_, vec3(0, 0, 1)), t));
    }
}

void PlayerController::DragReleased() {
  NormalMotion();
  if (!isBallInHand) return;
  ReleaseBall();
  if (!isDragged_) {
    const vec3 push(world().random().Range(-5.f, 5.f), 0, 0);
    ballRb->AddImpulse(push);
    GameTrace::Event(world(), "throw tap impulse " + TraceVec(push));
    return;
  }
  const vec3 impulse = ClampMagnitude(forceTowards_, maxDrag) * hitPower;
  ballRb->AddImpulse(impulse);
  const vec3 recoil = -forceTowards_ * reverseForce;
  if (rb) rb->AddImpulse(recoil);
  GameTrace::Event(world(), "throw impulse " + TraceVec(impulse) + " recoil " + TraceVec(recoil));
}

void PlayerController::ReleaseBall() {
  if (isSloMo_) NormalMotion();
  if (arrowMesh) arrowMesh->SetEnabled(false);
  if (arrowGenerator) arrowGenerator->stemLength = 0;
  if (ball) {
    Transform* parent = ballDefaultParent ? &ballDefaultParent->transform() : nullptr;
    ball->transform().SetParent(parent, true);
  }
  isBallInHand = false;
  if (ballRb) {
    ballRb->SetKinematic(false);
    ballRb->SetUseGravity(true);
  }
  if (ballCollider) ballCollider->SetEnabled(true);
  if (ballTrail) ballTrail->SetEnabled(true);
  if (rb) {
    rb->SetUseGravity(true);
    rb->Sleep();
    rb->SetKinematic(false);
  }
}

void PlayerController::SlowMotion() {
  isSloMo_ = true;
  if (world().time().timeScale != 0.05) GameTrace::Event(world(), "slowmo on");
  world().time().SetTimeScale(0.05);
  Timer(5, [this] {
    if (isSloMo_) NormalMotion();
  });
}

void PlayerController::NormalMotion() {
  if (world().time().timeScale != 1.0) GameTrace::Event(world(), "slowmo off");
  world().time().SetTimeScale(1.0);
  isSloMo_ = false;
}

void PlayerController::Timer(float interval, std::function<void()> onComplete) {
  StartRoutine(TimerRoutine(interval, std::move(onComplete)));
}

Routine PlayerController::TimerRoutine(float interval, std::function<void()> onComplete) {
  co_await WaitRealSeconds{interval};
  if (onComplete) onComplete();
}

bool PlayerController::SlideBlocked() const {
  if (!capsuleCollider || !physics_) return false;
  const WalkCapsule c = WalkCapsule::Build(transform(), *capsuleCollider, yLocalOffset1, yLocalOffset2);
  Collider* hits[4];
  return physics_->OverlapCapsule(c.lower, c.upper, c.radius, hits, 4, groundLayer) > 0;
}

Routine PlayerController::DoMove(vec3 targetPos, float duration, std::function<void()> onComplete) {
  const double start = world().time().realtimeSinceStartup;
  while (rb) {
    const double elapsed = world().time().realtimeSinceStartup - start;
    if (elapsed > duration || SlideBlocked()) break;
    const vec3 p = rb->position();
    rb->MovePosition(p + (targetPos - p) * static_cast<float>(elapsed / duration));
    co_await NextFrame{};
  }
  if (onComplete) onComplete();
}

void PlayerController::OnCollisionEnter(const Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag("EnemyBall") || isOnHit) return;
  // The ball's speed as it struck: velocities read in a report are already
  // the ones after the bounce.
  const float s = glm::length(collision.relativeVelocity);
  if (s < 10) return;
  const bool heavy = s > 20;
  if (animator) animator->SetTrigger(heavy ? heavyHitId_ : hitId_);
  const float seconds = heavy ? world().random().Range(5.f, 8.f) : world().random().Range(2.f, 4.f);
  char text[96];
  std::snprintf(text, sizeof text, "player hit %s speed %.2f stun %.2fs", heavy ? "heavy" : "light", s, seconds);
  GameTrace::Event(world(), text);
  StartRoutine(WaitAfterGettingHit(seconds));
}

Routine PlayerController::WaitAfterGettingHit(float waitTime) {
  isOnHit = true;
  if (isBallInHand) ReleaseBall();
  if (auto* sm = SoundManager::Instance(); sm && sm->playerHitSound) sm->playerHitSound->Play();
  if (gameManager) gameManager->Vibrate();
  if (stunnedEffect) stunnedEffect->Play();
  co_await WaitRealSeconds{waitTime};
  isOnHit = false;
  if (stunnedEffect) stunnedEffect->Stop();
  if (animator) animator->SetTrigger(idleId_);
  GameTrace::Event(world(), "player stun end");
}

}  // namespace Zandrel
