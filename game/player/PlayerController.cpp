/*
 * Lets the player take a ball by touch, drag to aim and let go to throw, and stuns the character
 * when an enemy ball strikes hard enough. Update runs the ground probe, then HandleTouch, which
 * maps the touch phases to DragStart, Dragging and DragReleased. A touch-down puts the ball in the
 * hand, slows time and starts a slide to where it lay; the touch's end restores time and throws.
 * isBallInHand links these steps: a hit clears it through ReleaseBall, so the rest of that touch
 * neither aims nor throws.
 */
#include "game/player/PlayerController.h"
#include "game/character/WalkCapsule.h"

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
#include "game/Wiring.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/player/ArrowGenerator.h"
#include "game/player/TraceText.h"
#include "game/character/CharacterWalk.h"
#include "game/character/HitStrength.h"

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
  // The ball, arrow and camera are optional here: their pointers stay null if absent, and the
  // methods below test them before use.
  if (ball) {
    ballRb = ball->GetComponent<Rigidbody>();
    ballCollider = ball->GetComponent<SphereCollider>();
    ballTrail = ball->GetComponent<TrailRenderer>();
    Transform* parent = ball->transform().parent();
    ballDefaultParent = parent ? &parent->gameObject() : nullptr;
  }
  gameManager = &RequiredInstance<GameManager>(*this, "GameManager");
  sounds_ = &RequiredInstance<SoundManager>(*this, "SoundManager");
  if (arrow) {
    arrowGenerator = arrow->GetComponent<ArrowGenerator>();
    arrowMesh = arrow->GetComponent<MeshRenderer>();
  }
  mainCamera = Camera::main(world());
  input_ = world().GetService<Input>();
  physics_ = world().GetService<PhysicsWorld>();
  if (arrowGenerator) arrowGenerator->stemLength = 0;

  // Qualified because plain GroundProbe means the method inside this class.
  probe_ = Zandrel::GroundProbe{yOffset, groundDistance, groundLayer, Zandrel::GroundProbe::Style::Player};
  if (ballHoldPos) handOffset_ = ballHoldPos->transform().position() - transform().position();
  if (ballCollider) {
    const vec3 sc = glm::abs(ball->transform().lossyScale());
    // The largest axis scale counts, whatever its sign: radius 0.5 at scale (1, -2, 1) gives 1.
    ballRadius_ = ballCollider->radius() * std::max({sc.x, sc.y, sc.z});
  }
  if (mainCamera) {
    // Gives TouchWorldPoint a pose to work from before the first DragStart records one, since the
    // touch trace runs ahead of it.
    touchCameraPos_ = mainCamera->transform().position();
    touchCameraRot_ = mainCamera->transform().rotation();
  }
}

void PlayerController::Update() {
  GroundProbe();
  // Most frames no throw is leaving the hand: the ball's velocity is read only for one.
  if (capsuleCollider && ballRb && ownBall_.active()) ownBall_.Update(*capsuleCollider, ballRb->velocity());
  HandleTouch();
}

void PlayerController::GroundProbe() {
  if (!rb || !physics_ || !animator) return;
  // Gravity is off while the ball is held, so neither the slide nor a stun counts as falling.
  if (!rb->useGravity() || isOnHit) {
    isFalling = false;
    return;
  }
  probe_.Run(*physics_, transform().position(), isFalling, *animator, triggers_);
}

void PlayerController::HandleTouch() {
  const bool playing = gameManager->currGameState == GameState::Playing;
  if (!playing || isOnHit || !input_ || input_->touchCount() < 1) {
    // Forgets the last phase so that the next touch is traced as a change, even if it begins with
    // the same phase.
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

// Maps a screen point to the plane z = 0. The stored pose keeps the drag vector free of camera
// movement during the drag. For an unrotated camera at z -10 with a 60 degree field of view and a
// square picture, the middle of the right edge has nx 1 and ny 0 and lands about 5.77 units right
// of the camera. Without a camera the pixel coordinates are used as they are.
vec3 PlayerController::TouchWorldPoint(const vec2& screen) const {
  if (!mainCamera) return vec3(screen, 0.f);
  // As Camera::ScreenToWorldPoint, from the pose at the touch-down.
  const float depth = -touchCameraPos_.z;
  const float tanHalf = std::tan(mainCamera->fieldOfView * kDeg2Rad * 0.5f);
  const float nx = screen.x / mainCamera->pixelWidth() * 2 - 1;
  const float ny = screen.y / mainCamera->pixelHeight() * 2 - 1;
  const vec3 local(nx * tanHalf * mainCamera->aspect() * depth, ny * tanHalf * depth, depth);
  const vec3 p = touchCameraPos_ + touchCameraRot_ * local;
  return {p.x, p.y, 0.f};
}

void PlayerController::DragStart() {
  // Stays false until a move arrives, which is how DragReleased tells a tap from an aimed throw.
  isDragged_ = false;
  if (mainCamera) {
    touchCameraPos_ = mainCamera->transform().position();
    touchCameraRot_ = mainCamera->transform().rotation();
  }
  dragStartPos_ = TouchWorldPoint(touchPosition_);
  if (arrowGenerator) arrowGenerator->stemLength = 0;
  if (!ball || !ballRb) return;
  ownBall_.End();
  ballRb->SetKinematic(true);
  // Read before the ball is hung on the hand, because afterwards its position is the hand's and
  // the slide would have no goal.
  const vec3 p = ball->transform().position();
  if (ballCollider) ballCollider->SetEnabled(false);
  if (ballTrail) ballTrail->SetEnabled(false);
  if (ballHoldPos) {
    ball->transform().SetParent(&ballHoldPos->transform(), true);
    ball->transform().SetLocalPosition(vec3(0.f));
  }
  isBallInHand = true;
  // Gravity and forces leave the character alone while it holds the ball; ReleaseBall turns both
  // back on.
  if (rb) {
    rb->SetUseGravity(false);
    rb->SetKinematic(true);
  }
  if (animator) animator->SetTrigger(triggers_.grip);
  SlowMotion();
  if (!rb) return;
  // Toward where the ball was, standing on the floor and clear of the walls.
  const vec3 spot =
      physics_ && capsuleCollider
          ? CharacterWalk::StandingSpot(*physics_, groundLayer, p, capsuleCollider->radius(), handOffset_, ballRadius_,
                                        transform().position(), true,
                                        ThrowSolver::SweepsOf(LevelManager::Instance()
                                                                  ? LevelManager::Instance()->currLoadedLevel.get()
                                                                  : nullptr))
          : p;
  const CharacterWalk::Body body{rb,           capsuleCollider, physics_,  groundLayer, yLocalOffset1, yLocalOffset2,
                                 handOffset_, ballRadius_};
  // The opponent's rules but its clock and log: a slide stopped at a wall
  // ends with the hand clear of it, and one that starts against a ledge's
  // edge still slides away from it.
  CharacterWalk::Rules rules;
  rules.land = true;
  rules.walkOutOfWedge = true;
  // No callback follows the slide: the throw comes from the end of the touch, not from reaching
  // the spot.
  StartRoutine(CharacterWalk::Run(*this, body, spot, 0.2f, rules, nullptr));
}

void PlayerController::Dragging() {
  // The ball may have been knocked from the hand while the finger is still down.
  if (!isBallInHand) return;
  if (arrowMesh) arrowMesh->SetEnabled(true);
  isDragged_ = true;
  const vec3 d = TouchWorldPoint(touchPosition_) - dragStartPos_;
  const float length = glm::length(d);
  // Only the drawn length is capped here; forceTowards_ keeps the whole drag and is capped when
  // the throw is made.
  if (arrowGenerator) arrowGenerator->stemLength = std::min(length, maxDrag);
  forceTowards_ = d;
  // A drag from (0, 0) to (3, 4) has length 5, direction (0.6, 0.8) and an angle of about 53
  // degrees. The threshold avoids dividing by a length of nearly zero; the angle is then 0.
  arrowDir_ = length > 1e-5f ? d / length : vec3(0.f);
  arrowAngle_ = std::atan2(arrowDir_.y, arrowDir_.x) * kRad2Deg;
  if (arrow)
    if (Transform* pivot = arrow->transform().parent()) {
      // Capped at 1 so that a long frame turns the arrow at most onto the target angle, not past
      // it.
      const float t = std::clamp(arrowRotSpeed * static_cast<float>(world().time().deltaTime), 0.f, 1.f);
      pivot->SetRotation(glm::slerp(pivot->rotation(), AngleAxis(arrowAngle_, vec3(0, 0, 1)), t));
    }
}

void PlayerController::DragReleased() {
  // Comes before the check so that normal speed returns even if the ball has already left the
  // hand.
  NormalMotion();
  if (!isBallInHand) return;
  // Makes the ball and the character dynamic again, which both impulses below depend on.
  ReleaseBall();
  if (physics_) ownBall_.Begin(*physics_, gameObject(), *ball);
  if (!isDragged_) {
    // A tap without a drag has no direction, so the ball gets a random sideways push.
    const vec3 push(world().random().Range(-5.f, 5.f), 0, 0);
    ballRb->AddImpulse(push);
    if (GameTrace::Enabled()) GameTrace::Event(world(), "throw tap impulse " + TraceVec(push));
    return;
  }
  // With maxDrag 2.5, hitPower 2 and reverseForce 0.5, a drag of (3, 4) is cut to (1.5, 2) and
  // throws with (3, 4). The recoil uses the uncut drag and is (-1.5, -2).
  const vec3 impulse = ClampMagnitude(forceTowards_, maxDrag) * hitPower;
  ballRb->AddImpulse(impulse);
  const vec3 recoil = -forceTowards_ * reverseForce;
  if (rb) rb->AddImpulse(recoil);
  if (GameTrace::Enabled())  // the text costs three formatted vectors
    GameTrace::Event(world(), "throw impulse " + TraceVec(impulse) + " recoil " + TraceVec(recoil) + " from " +
                                  TraceVec(ball->transform().position()));
}

// Undoes what DragStart set up, for a throw as well as for a hit, so a state added there needs its
// reset here.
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
  // Limits slow motion to 5 real seconds if the finger stays down. The flag is tested because a
  // throw or a hit may have restored the speed by then.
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

// Both parameters are taken by value so that the coroutine owns them across the wait; a reference
// could outlive the caller's object.
Routine PlayerController::TimerRoutine(float interval, std::function<void()> onComplete) {
  // Real time matters here: at a scale of 0.05, 5 seconds of game time would last 100 real
  // seconds.
  co_await WaitRealSeconds{interval};
  if (onComplete) onComplete();
}

void PlayerController::OnCollisionEnter(const Collision& collision) {
  // Further strikes are ignored until the current stun ends, so stuns don't overlap.
  if (!collision.gameObject || !collision.gameObject->CompareTag("EnemyBall") || isOnHit) return;
  // The ball's speed as it struck: velocities read in a report are already
  // the ones after the bounce.
  const float s = glm::length(collision.relativeVelocity);
  const HitStrength strength = HitRules::Standard().Classify(s);
  if (strength == HitStrength::None) return;
  const bool heavy = strength == HitStrength::Heavy;
  if (animator) animator->SetTrigger(heavy ? triggers_.heavyHit : triggers_.hit);
  const float seconds = HitRules::StunSeconds(strength, world().random());
  if (GameTrace::Enabled()) {
    char text[96];
    std::snprintf(text, sizeof text, "player hit %s speed %.2f stun %.2fs", heavy ? "heavy" : "light", s, seconds);
    GameTrace::Event(world(), text);
  }
  StartRoutine(WaitAfterGettingHit(seconds));
}

Routine PlayerController::WaitAfterGettingHit(float waitTime) {
  // Set before anything else, since it shuts out touches, the ground probe and further hits until
  // the wait is over.
  isOnHit = true;
  // Also ends slow motion, as ReleaseBall restores the speed if it is still reduced.
  if (isBallInHand) ReleaseBall();
  if (sounds_->playerHitSound) sounds_->playerHitSound->Play();
  gameManager->Vibrate();
  if (stunnedEffect) stunnedEffect->Play();
  // The stun is counted in real seconds, so its length doesn't depend on the time scale.
  co_await WaitRealSeconds{waitTime};
  isOnHit = false;
  if (stunnedEffect) stunnedEffect->Stop();
  if (animator) animator->SetTrigger(triggers_.idle);
  GameTrace::Event(world(), "player stun end");
}

}  // namespace Zandrel
