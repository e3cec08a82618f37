#include "game/opponent/EnemyController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/widgets/Text.h"
#include "game/GameTrace.h"
#include "game/audio/SoundManager.h"
#include "game/Wiring.h"
#include "game/match/GameManager.h"
#include "game/match/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/opponent/ArgumentOutOfRange.h"
#include "game/character/BallSettle.h"
#include "game/character/CharacterWalk.h"
#include "game/character/HitStrength.h"
#include "game/character/ThrowSolver.h"
#include "game/ui/UIManager.h"

using namespace engine;

namespace Zandrel {

EnemyController::EnemyController() : isKinematicBool(Animator::StringToHash("IsKinematic")) {}

void EnemyController::Fields(FieldVisitor& v) {
  v("ball", ball);
  v("ballHoldPos", ballHoldPos);
  v("leftEye", leftEye);
  v("rightEye", rightEye);
  v("stunnedEffect", stunnedEffect);
  v("nameText", nameText);
  v("maxDrag", maxDrag);
  v("hitPower", hitPower);
  v("groundDistance", groundDistance);
  v("yOffset", yOffset);
  v("playerDistence", playerDistence);
  v("hitPlayer", hitPlayer);
  v("lookAtZOffset", lookAtZOffset);
  v("groundLayer", groundLayer);
  v("skinnedMesh", skinnedMesh);
  v("caps", caps);
  v("names", names);
  v("materials", materials);
  v("isReady", isReady);
  v("isBallInHand", isBallInHand);
  v("isFalling", isFalling);
  v("isGrounded", isGrounded);
  v("isOnHit", isOnHit);
  v("yLocalOffset1", yLocalOffset1);
  v("yLocalOffset2", yLocalOffset2);
  v("judgeThrow", judgeThrow);
  v("aimErrorFirst", aimErrorFirst);
  v("aimErrorLast", aimErrorLast);
  v("powerErrorFirst", powerErrorFirst);
  v("powerErrorLast", powerErrorLast);
  v("hardestLevel", hardestLevel);
  v("readyWait", readyWait);
  v("quickReadyChance", quickReadyChance);
  v("throwWaitMin", throwWaitMin);
  v("throwWaitMax", throwWaitMax);
  v("flightLimit", flightLimit);
  v("missCorrection", missCorrection);
  v("playerRoom", playerRoom);
  v("freshThrowWait", freshThrowWait);
  v("startSpotError", startSpotError);
}

void EnemyController::Start() {
  const std::string where = gameObject().Path() + ": EnemyController: ";
  if (!ball || !ballHoldPos) throw ContentError(where + "ball and ballHoldPos must be set");
  rb = GetComponent<Rigidbody>();
  ballRb = ball->GetComponent<Rigidbody>();
  animator = GetComponent<Animator>();
  capsuleCollider = GetComponent<CapsuleCollider>();
  if (!rb || !animator || !capsuleCollider)
    throw ContentError(where + "the character needs a Rigidbody, a CapsuleCollider and an Animator");
  if (!ballRb) throw ContentError(where + "the ball " + ball->Path() + " has no Rigidbody");
  if (Transform* p = ball->transform().parent()) ballDefaultParent = &p->gameObject();
  gameManager = &RequiredInstance<GameManager>(*this, "GameManager");
  levels_ = &RequiredInstance<LevelManager>(*this, "LevelManager");
  sounds_ = &RequiredInstance<SoundManager>(*this, "SoundManager");
  ballTrail = ball->GetComponent<TrailRenderer>();
  ballCollider = ball->GetComponent<SphereCollider>();
  physics = world().GetService<PhysicsWorld>();
  if (caps.size() < kIdentities || names.size() < kIdentities || materials.size() < kIdentities)
    throw ContentError(where + "caps, names and materials need " + std::to_string(kIdentities) +
                       " entries each (one per identity)");
  handOffset_ = ballHoldPos->transform().position() - transform().position();
  if (ballCollider) {
    const vec3 sc = glm::abs(ball->transform().lossyScale());
    ballRadius_ = ballCollider->radius() * std::max({sc.x, sc.y, sc.z});
  }
  probe_ = Zandrel::GroundProbe{yOffset, groundDistance, groundLayer, Zandrel::GroundProbe::Style::Opponent};
  SetEnemy(world().random().Range(0, kIdentities));
}

bool EnemyController::BallInHand() const { return ballHoldPos && ballHoldPos->transform().childCount() > 0; }

bool EnemyController::BallInFlight() const {
  if (!physics) return false;
  // Resting on a slope of up to 45 degrees the surface below the centre is
  // within 1.41 radii; the ray starts inside the ball, so it skips the ball.
  // Only the court counts: a ball glancing off a character or the other ball is still flying.
  return !physics->Raycast(ball->transform().position(), vec3(0, -1, 0), 1.5f * ballRadius_ + 0.02f, groundLayer);
}

void EnemyController::Update() {
  isBallInHand = BallInHand();
  // Only on a change: setting gravity wakes the body, and the fetch puts it to sleep.
  if (rb->useGravity() == isBallInHand) rb->SetUseGravity(!isBallInHand);
  // Set again only when it may differ: the lookup misses the cache each frame.
  if (const uint32_t v = animator->valuesVersion(); v == 0 || v != kinematicSetAt_ || isBallInHand != kinematicSet_) {
    animator->SetBool(isKinematicBool, isBallInHand);
    kinematicSetAt_ = animator->valuesVersion();
    kinematicSet_ = isBallInHand;
  }
  GroundProbe();
  // Most frames no throw is leaving the hand: the ball's velocity is read only for one.
  if (ownBall_.active()) ownBall_.Update(*capsuleCollider, ballRb->velocity());

  // The eyes follow the ball only for whoever watches.
  if (world().drawn()) {
    const vec3 b = ball->transform().position();
    const vec3 lookAt(b.x, b.y, lookAtZOffset);
    if (leftEye) leftEye->transform().LookAt(lookAt);
    if (rightEye) rightEye->transform().LookAt(lookAt);
  }

  // Between tries and courts the range is to be found again.
  if (gameManager->currGameState != GameState::Playing) {
    missesInRow_ = 0;
    scoreAtGoalThrow_ = -1;
    freshTry_ = true;
  }
  if (gameManager->currGameState == GameState::Playing && !isOnHit && !isBallInHand && !steppingAside_)
    KeepClearOfThePlayer();
  if (gameManager->currGameState == GameState::Playing && !isOnHit && !isBallInHand && isReady && !steppingAside_) {
    // Not out of the air (a player would see it vanish), unless it stays up
    // so long that it must be wedged off the floor.
    const double now = world().time().time;
    const bool flying = BallInFlight();
    if (flying && heldOffSince_ < 0) heldOffSince_ = now;
    if (flying && now - heldOffSince_ < flightLimit) return;
    heldOffSince_ = -1;
    if (flying && GameTrace::Enabled()) {
      const vec3 b = ball->transform().position();
      char text[96];
      std::snprintf(text, sizeof text, "enemy fetches its ball in the air at (%.2f, %.2f)", b.x, b.y);
      GameTrace::Event(world(), text);
    }
    isReady = false;
    MoveNearBall();
  } else {
    heldOffSince_ = -1;
  }
}

void EnemyController::GroundProbe() {
  if (!rb->useGravity() || isOnHit) {
    isFalling = false;
    return;
  }
  isGrounded = physics && probe_.Run(*physics, transform().position(), isFalling, *animator, triggers_);
}

void EnemyController::KeepClearOfThePlayer() {
  if (!judgeThrow || playerRoom <= 0 || !physics || !gameManager->playerBall) return;
  if (!playerBallRb_) playerBallRb_ = gameManager->playerBall->GetComponent<Rigidbody>();
  if (!playerBallRb_) return;
  // The player throws from where its ball lies, once it is down (or in the
  // hand): standing beside it, that throw would knock us down.
  const vec3 feet = transform().position();
  const float from = gameManager->playerBall->transform().position().x;
  // Once for each spot the ball comes to rest at.
  if (std::fabs(from - steppedFrom_) < 0.5f) return;
  const float dx = feet.x - from;
  if (std::fabs(dx) >= playerRoom) return;
  // Last: a read of the physics body, and most frames the places say no already.
  if (glm::length(playerBallRb_->velocity()) > 1.f) return;
  steppedFrom_ = from;
  const float away = dx >= 0 ? 1.f : -1.f;
  vec3 to =
      CharacterWalk::StandingSpot(*physics, groundLayer, vec3(from + away * (playerRoom + 0.25f), feet.y + 0.3f, feet.z),
                                  capsuleCollider->radius(), handOffset_, ballRadius_, feet, false);
  const CharacterWalk::Body body{rb,           capsuleCollider, physics, groundLayer, yLocalOffset1, yLocalOffset2,
                                 handOffset_, ballRadius_};
  CharacterWalk::WallAhead(body, feet, to);
  if ((to.x - feet.x) * away < 0.25f) return;  // against a wall already
  CharacterWalk::Rules rules;
  rules.land = true;
  steppingAside_ = true;
  if (GameTrace::Enabled()) {
    char text[96];
    std::snprintf(text, sizeof text, "enemy steps clear of the player to (%.2f, %.2f)", to.x, to.y);
    GameTrace::Event(world(), text);
  }
  StartRoutine(CharacterWalk::Run(*this, body, to, kStepAsideTime, rules, [this] { steppingAside_ = false; }));
}

void EnemyController::MoveNearBall() {
  animator->SetTrigger(triggers_.grip);
  ++fetches_;
  firstOfTry_ = freshTry_;
  freshTry_ = false;
  ballRb->SetKinematic(true);
  const vec3 p = ball->transform().position();
  ownBall_.End();
  if (ballCollider) ballCollider->SetEnabled(false);
  if (ballTrail) ballTrail->SetEnabled(false);
  ball->transform().SetParent(&ballHoldPos->transform(), true);
  ball->transform().SetLocalPosition(vec3(0.f));
  // Held, the body is kinematic (as the player's is): only its walk moves
  // it. A dynamic one with gravity off has no floor friction, and a push by
  // the player's slide or release carried it into the wall.
  rb->SetKinematic(true);
  // Where the ball lay, standing on the floor and clear of the walls.
  // The court's boxes once for every spot tried: nothing moves meanwhile.
  SceneObject* level = levels_->currLoadedLevel.get();
  const std::vector<CourtBox> boxes = level ? ThrowSolver::BoxesOf(*level) : std::vector<CourtBox>{};
  std::vector<CourtBox> sweeps;
  for (const CourtBox& b : boxes)
    if (b.moving) sweeps.push_back(b);
  const auto standAt = [&](const vec3& at) {
    return physics ? CharacterWalk::StandingSpot(*physics, groundLayer, at, capsuleCollider->radius(), handOffset_,
                                                 ballRadius_, transform().position(), true, sweeps)
                   : at;
  };
  vec3 spot = standAt(p);
  // Under the hoop no arc comes down into it: a step or two aside (toward
  // home first) where one does, instead of a lob home and a lost turn. Nor
  // right beside the player or its ball (it throws from there next): a goal
  // throw from either would knock the other down as it leaves the hand.
  if (judgeThrow) {
    const ThrowSolver solver(Model(), boxes);
    // Steps aside often end on the same spot (the nearest clear one): its
    // answer is judged once (the same solver, hand and goal).
    std::vector<std::pair<vec3, bool>> judged;
    const auto goalArcFrom = [&](const vec3& hand) {
      for (const auto& [h, arc] : judged)
        if (std::memcmp(&h, &hand, sizeof hand) == 0) return arc;
      judged.emplace_back(hand, HasGoalArc(solver, hand));
      return judged.back().second;
    };
    const bool arcHere = goalArcFrom(spot + handOffset_);
    if (!arcHere || Crowded(spot)) {
      const float home = gameManager->enemyBallPos.x >= p.x ? 1.f : -1.f;
      std::optional<vec3> nearest;  // with an arc, though crowded
      for (int k = 1; k <= 2 * kStepsAside; ++k) {
        const float aside = home * (k % 2 ? 1.f : -1.f) * kStepAside * static_cast<float>((k + 1) / 2);
        const vec3 there = standAt(p + vec3(aside, 0, 0));
        const bool crowded = Crowded(there);
        if (crowded && (arcHere || nearest)) continue;
        if (!goalArcFrom(there + handOffset_)) continue;
        nearest = there;
        if (!crowded) break;
      }
      if (nearest) spot = *nearest;
    }
  }
  const CharacterWalk::Body body{rb,           capsuleCollider, physics, groundLayer, yLocalOffset1, yLocalOffset2,
                                 handOffset_, ballRadius_};
  CharacterWalk::Rules rules;
  rules.logBlocked = true;
  rules.land = true;
  rules.walkOutOfWedge = true;
  // Already standing where it throws from (its ball came back to its
  // feet): a fetch, not a second's walk to where it is.
  const bool there = glm::distance(spot, transform().position()) < kNoWalk;
  StartRoutine(CharacterWalk::Run(*this, body, spot, there ? kNoWalkTime : 1.f, rules,
                                  [this] { StartRoutine(WaitForBallHiting()); }));
}

Routine EnemyController::WaitForBallHiting() {
  // The first throw of a try comes as soon as the player's.
  const float longest = firstOfTry_ && freshThrowWait >= 0 ? std::min(throwWaitMax, freshThrowWait) : throwWaitMax;
  co_await WaitSeconds{world().random().Range(std::min(throwWaitMin, longest), longest)};
  if (!BallInHand()) co_return;  // a stun took it; the stun makes us ready again
  ReleaseBall();
  if (physics) ownBall_.Begin(*physics, gameObject(), *ball);
  if (isReady) {
    // An earlier cycle's ready wait got there first: drop the ball, no throw.
    isReady = false;
  } else {
    const auto [target, factor] = GetTargetPos();
    const vec3 from = ball->transform().position();
    vec3 impulse = AimImpulse(target, from, factor, maxDrag, hitPower);
    const char* at = factor > 1 ? "the player" : "the goal";
    if (judgeThrow) {
      if (factor > 1) JudgedThrowAtPlayer(from, target, impulse);
      else if (bool lob = false; JudgedThrow(from, impulse, lob) && lob) at = "home";
    }
    ballRb->AddImpulse(impulse);
    if (GameTrace::Enabled()) {
      char text[160];
      std::snprintf(text, sizeof text, "enemy throws at %s from (%.2f, %.2f) impulse (%.2f, %.2f)", at, from.x,
                    from.y, impulse.x, impulse.y);
      GameTrace::Event(world(), text);
    }
  }
  StartRoutine(WaitToSetReady());
}

ThrowModel EnemyController::Model() const {
  ThrowModel model;
  if (physics) model.gravity = physics->gravity();
  model.drag = ballRb->drag();
  model.mass = ballRb->mass();
  model.hitPower = hitPower;
  model.maxDrag = maxDrag;
  model.ballRadius = ballRadius_;
  return model;
}

float EnemyController::Hardness() const {
  return hardestLevel > 1 ? std::clamp((levels_->level - 1) / float(hardestLevel - 1), 0.f, 1.f) : 1.f;
}

vec3 EnemyController::WithHandError(const ThrowSolver& solver, const vec3& from, const vec3& velocity,
                                    float errorShare) {
  const float t = Hardness();
  const float aimError = (aimErrorFirst + (aimErrorLast - aimErrorFirst) * t) * errorShare;
  const float powerError = (powerErrorFirst + (powerErrorLast - powerErrorFirst) * t) * errorShare;
  Random& random = world().random();
  const float a = glm::radians(random.Range(-aimError, aimError));
  const float power = 1 + random.Range(-powerError, powerError);
  const vec3& v = velocity;
  const vec3 turned(v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), 0);
  // As a throw at a point: the aim vector, at most maxDrag, times hitPower.
  return AimImpulse(from + solver.DragFor(turned * power), from, 1, maxDrag, hitPower);
}

bool EnemyController::PlayerBody(CourtBox& box) const {
  SceneObject* body = gameManager ? gameManager->player.get() : nullptr;
  const auto* capsule = body ? body->GetComponent<CapsuleCollider>() : nullptr;
  if (!capsule) return false;
  const vec3 scale = glm::abs(body->transform().lossyScale());
  const vec3 at = body->transform().position() + capsule->center() * scale;
  box.center = vec2(at.x, at.y);
  box.half = vec2(capsule->radius() * scale.x, 0.5f * capsule->height() * scale.y);
  return true;
}

bool EnemyController::JudgedThrowAtPlayer(const vec3& from, const vec3& player, vec3& impulse) {
  // At the body, not the feet: a throw at the feet from the hand meets the
  // floor first and reaches the player too slow to knock it down.
  CourtBox body;
  const vec3 target = PlayerBody(body) ? vec3(body.center, 0) : player;
  const ThrowSolver solver(Model());
  vec3 velocity;
  if (!solver.DirectThrow(from, target, velocity)) return false;
  impulse = WithHandError(solver, from, velocity);
  return true;
}

bool EnemyController::Crowded(const vec3& feet) const {
  if (playerRoom <= 0 || !gameManager) return false;
  for (const SceneObject* o : {gameManager->player.get(), gameManager->playerBall.get()})
    if (o && std::fabs(o->transform().position().x - feet.x) < playerRoom) return true;
  return false;
}

bool EnemyController::HasGoalArc(const ThrowSolver& solver, const vec3& hand) const {
  if (!levels_->goal || !levels_->currLoadedLevel) return true;
  CourtBox volume;
  const bool hasVolume = ThrowSolver::VolumeOf(*levels_->goal.get(), volume);
  return solver.HasGoalThrow(hand, levels_->goal->transform().position(), 1.3f, hasVolume ? &volume : nullptr);
}

bool EnemyController::JudgedThrow(const vec3& from, vec3& impulse, bool& lob) {
  LevelManager* levels = levels_;
  if (!levels->goal || !levels->currLoadedLevel) return false;
  const ThrowSolver solver(Model(), ThrowSolver::BoxesOf(*levels->currLoadedLevel));
  CourtBox volume;
  const bool hasVolume = ThrowSolver::VolumeOf(*levels->goal.get(), volume);
  std::vector<vec3> arcs = solver.GentlestGoalThrows(from, levels->goal->transform().position(), kGentleArcs, 1.3f,
                                                     hasVolume ? &volume : nullptr);
  // No clear shot from here (behind the divider, under a ledge, under the
  // hoop): lob the ball toward home, to throw from there next time.
  float errorShare = 1;
  if (!arcs.empty()) {
    // No goal since the last goal throw: that one missed.
    const int score = gameManager ? gameManager->enemyScore : 0;
    const bool firstOfTry = scoreAtGoalThrow_ < 0;
    missesInRow_ = !firstOfTry && score == scoreAtGoalThrow_ ? missesInRow_ + 1 : 0;
    scoreAtGoalThrow_ = score;
    errorShare = std::pow(missCorrection, static_cast<float>(missesInRow_)) * (firstOfTry ? startSpotError : 1.f);
  } else if (gameManager) {
    lob = true;
    // A lob home must not be a throw at the player: its body is in the way.
    std::vector<CourtBox> boxes = ThrowSolver::BoxesOf(*levels->currLoadedLevel);
    CourtBox player;
    if (PlayerBody(player)) boxes.push_back(player);
    arcs = ThrowSolver(Model(), std::move(boxes)).WayOut(from, gameManager->enemyBallPos + vec3(0, 0.5f, 0));
  }
  if (arcs.empty()) return false;
  Random& random = world().random();
  // One of the gentler arcs, as a person throws (a lob home: one of the highest).
  const vec3 v = arcs[random.Range(0, std::min(static_cast<int>(kGentleArcs), static_cast<int>(arcs.size())))];
  // The hand's error, smaller on later courts.
  impulse = WithHandError(solver, from, v, errorShare);
  return true;
}

vec3 EnemyController::AimImpulse(const vec3& target, const vec3& ballPos, float forceFactor, float maxDrag,
                                 float hitPower) {
  vec3 v(target.x - ballPos.x, target.y - ballPos.y, 0.f);
  if (glm::length(v) > maxDrag) v = glm::normalize(v) * maxDrag;
  return v * (forceFactor * hitPower);
}

std::pair<vec3, float> EnemyController::GetTargetPos() {
  const vec3 b = ball->transform().position();
  SceneObject* player = gameManager ? gameManager->player.get() : nullptr;
  // A player already knocked down is not thrown at: a hit then does nothing.
  const auto* pc = player && judgeThrow ? player->GetComponent<PlayerController>() : nullptr;
  if (hitPlayer && world().random().Range(0, 2) == 1 && player &&
      glm::distance(player->transform().position(), b) < playerDistence && !(pc && pc->isOnHit))
    return {player->transform().position(), 2.f};
  return {levels_->GetTargetFromLevel(ball->transform()).position(), 1.f};
}

void EnemyController::ReleaseBall() {
  if (ballTrail) ballTrail->SetEnabled(true);
  ball->transform().SetParent(ballDefaultParent ? &ballDefaultParent->transform() : nullptr, true);
  ballRb->SetKinematic(false);
  if (ballCollider) ballCollider->SetEnabled(true);
  rb->SetKinematic(false);
  if (!isOnHit) animator->SetTrigger(triggers_.idle);
}

Routine EnemyController::WaitToSetReady() {
  BallSettle::Waits waits;
  waits.first = readyWait;
  waits.quickChance = quickReadyChance;
  waits.inFlight = [this] { return BallInFlight(); };
  waits.stale = [this, fetch = fetches_] { return fetches_ != fetch; };
  co_await BallSettle::Run(*this, *ballRb, waits, [this](int c) { return GetSuccessProbability(c); }, isReady);
}

bool EnemyController::SuccessDraw(int chancePercentage, Random& shared) {
  if (chancePercentage < 0 || chancePercentage > 100)
    throw ArgumentOutOfRange("chancePercentage", "Chance percentage must be between 0 and 100.");
  Random own(shared.NextU64());
  return own.Range(1, 101) <= chancePercentage;
}

bool EnemyController::GetSuccessProbability(int chancePercentage) {
  return SuccessDraw(chancePercentage, world().random());
}

void EnemyController::OnCollisionEnter(const Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag("PlayerBall") || isOnHit) return;
  if (!collision.rigidbody) return;
  // The strike's speed: inside the report the ball's own velocity is already the rebound.
  const float speed = glm::length(collision.relativeVelocity);
  const HitStrength strength = HitRules::Standard().Classify(speed);
  if (strength == HitStrength::None) return;
  animator->SetTrigger(strength == HitStrength::Heavy ? triggers_.heavyHit : triggers_.hit);
  const float stun = HitRules::StunSeconds(strength, world().random());
  lastHitSpeed_ = speed;
  GameTrace::Event(world(), std::string("enemy hit ") + (strength == HitStrength::Light ? "light" : "heavy"));
  StartRoutine(WaitAfterGettingHit(stun));
}

Routine EnemyController::WaitAfterGettingHit(float resetTime) {
  isOnHit = true;
  if (stunnedEffect) stunnedEffect->Play();
  if (sounds_->enemyHitSound) sounds_->enemyHitSound->Play();
  isReady = false;
  if (BallInHand()) ReleaseBall();  // no "Idle" while stunned: the ball just drops
  co_await WaitSeconds{resetTime};
  isOnHit = false;
  if (stunnedEffect) stunnedEffect->Stop();
  animator->SetTrigger(triggers_.idle);
  co_await WaitSeconds{world().random().Range(2.f, 4.f)};
  isReady = true;
}

void EnemyController::SetEnemy(int number) {
  if (number < 0 || number >= static_cast<int>(caps.size()) || number >= static_cast<int>(names.size()) ||
      number >= static_cast<int>(materials.size()))
    throw ArgumentOutOfRange("number", "Identity " + std::to_string(number) + " does not exist.");
  for (auto& cap : caps)
    if (cap) cap->SetActive(false);
  if (caps[number]) caps[number]->SetActive(true);
  if (nameText) nameText->text = names[number];
  // The match may name a new opponent before this one's Start: look the UIManager up here.
  UIManager& ui = RequiredInstance<UIManager>(*this, "UIManager");
  if (ui.enemyNameText) ui.enemyNameText->SetText(names[number]);
  if (skinnedMesh) {
    std::vector<MaterialHandle> slots = skinnedMesh->materials;
    if (slots.empty()) slots.resize(1);
    slots[0] = materials[number];
    skinnedMesh->materials = std::move(slots);
  }
}

}  // namespace Zandrel
