#pragma once
// The computer opponent. While the match is playing it repeats one cycle:
// take its ball into the hand, walk to where the ball lay, wait, throw at
// the level's aim point (or now and then at the player), wait for the ball
// to settle. A hard hit by the player's ball stuns it. It also wears one of
// five identities: a head add-on, a name and a body material.
//
// The cycle's timed sequences may overlap; the flags are their only
// coordination (a stun does not stop a walk or a pending throw wait).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Material.h"
#include "game/character/CharacterTriggers.h"
#include "game/character/GroundProbe.h"
#include "game/character/OwnBallFilter.h"
#include "game/character/ThrowSolver.h"

namespace engine {
class Animator;
class CapsuleCollider;
class ParticleSystem;
class PhysicsWorld;
class Random;
class Rigidbody;
class SkinnedMeshRenderer;
class SphereCollider;
class TextMesh;
class TrailRenderer;
}  // namespace engine

namespace Zandrel {

class GameManager;
class LevelManager;
class SoundManager;

class EnemyController : public engine::Component {
 public:
  EnemyController();

  // Scene references.
  engine::Ref<engine::SceneObject> ball;
  engine::Ref<engine::SceneObject> ballHoldPos;  // the ball is in the hand exactly when this has a child
  engine::Ref<engine::SceneObject> leftEye;
  engine::Ref<engine::SceneObject> rightEye;
  engine::Ref<engine::ParticleSystem> stunnedEffect;
  engine::Ref<engine::TextMesh> nameText;

  // Tuning.
  float maxDrag = 10;
  float hitPower = 5;
  float groundDistance = 1;
  float yOffset = 0.5f;
  float playerDistence = 4;
  bool hitPlayer = true;
  float lookAtZOffset = -5;
  engine::LayerMask groundLayer{0u};
  engine::Ref<engine::SkinnedMeshRenderer> skinnedMesh;
  std::vector<engine::Ref<engine::SceneObject>> caps;
  std::vector<std::string> names;
  std::vector<engine::MaterialHandle> materials;

  // State.
  bool isReady = true;
  bool isBallInHand = false;
  bool isFalling = false;
  bool isGrounded = false;
  bool isOnHit = false;
  float yLocalOffset1 = 0.08f;
  float yLocalOffset2 = 0.11f;

  // The opponent as a rival: goal throws judged from where it stands (a
  // fixed aim point fits one spot only), with a hand's error that shrinks
  // from the first court to `hardestLevel`, and its waits.
  bool judgeThrow = false;
  float aimErrorFirst = 0, aimErrorLast = 0;      // degrees, either way
  float powerErrorFirst = 0, powerErrorLast = 0;  // share of the speed, either way
  int hardestLevel = 10;
  float readyWait = 2;
  int quickReadyChance = 40;
  float throwWaitMin = 0.5f, throwWaitMax = 3;
  // The ball is not fetched while it flies (nothing just below it), except
  // after this long: a ball wedged off the floor.
  float flightLimit = 4;
  // A thrower finds the range: each goal throw missed in a row on this court
  // keeps this share of the hand's error for the next (1: no correction).
  float missCorrection = 1;
  // A judged spot keeps this far, along the court, from the player and from
  // its ball (0: anywhere), where a goal arc still leaves from there.
  float playerRoom = 0;
  // The longest throw wait of the first cycle on a try (< 0: as any other).
  float freshThrowWait = -1;
  // The first goal throw of a try comes from the start spot, a throw made
  // on every try: it keeps this share of the hand's error (1: as any other).
  float startSpotError = 1;

  static constexpr int kIdentities = 5;
  // Where no goal arc leaves from the ball's spot, the walk tries this many
  // steps of this length either way for one that does.
  static constexpr int kStepsAside = 6;
  static constexpr float kStepAside = 0.5f;
  static constexpr float kStepAsideTime = 0.5f;  // real seconds to step clear of the player
  // A fetch from where it stands (nearer than kNoWalk) takes kNoWalkTime, not the walk's second.
  static constexpr float kNoWalk = 0.25f, kNoWalkTime = 0.2f;
  static constexpr size_t kGentleArcs = 4;  // of the goal throws that reach, the slowest this many are thrown
  // The speed of the player's ball at the last hit that stunned, for logs.
  float lastHitSpeed() const { return lastHitSpeed_; }

  void SetEnemy(int number);

  // Steps of the cycle, reachable for tests.
  bool GetSuccessProbability(int chancePercentage);
  // The aim point and the force factor of the next throw.
  std::pair<engine::vec3, float> GetTargetPos();
  // The impulse of a throw from `ballPos` at `target`: the aim vector in the
  // x-y plane, at most maxDrag long, times forceFactor * hitPower.
  static engine::vec3 AimImpulse(const engine::vec3& target, const engine::vec3& ballPos, float forceFactor,
                                 float maxDrag, float hitPower);
  // A whole number from 1 to 100 drawn by a generator made for this one call
  // (seeded from the shared stream, so a seeded run repeats); true when it is
  // at most chancePercentage. Throws ArgumentOutOfRange outside 0..100.
  static bool SuccessDraw(int chancePercentage, engine::Random& shared);

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  bool BallInHand() const;
  // Nothing solid within a short probe below the ball: it is in the air.
  bool BallInFlight() const;
  // The impulse of a goal throw from `from` judged through the goal, or
  // where none reaches from there of a lob toward home (`lob`); false when
  // neither has a clear arc.
  bool JudgedThrow(const engine::vec3& from, engine::vec3& impulse, bool& lob);
  // A flat throw from `from` at the player's body; false when none reaches.
  bool JudgedThrowAtPlayer(const engine::vec3& from, const engine::vec3& player, engine::vec3& impulse);
  ThrowModel Model() const;
  // Whether a goal throw from the hand at `hand` can come down into the
  // goal, judged by `solver` (the court's boxes).
  bool HasGoalArc(const ThrowSolver& solver, const engine::vec3& hand) const;
  // Whether the feet at `feet` are within playerRoom of the player or its ball.
  bool Crowded(const engine::vec3& feet) const;
  // The player's body in the plane of play; false when it has no capsule.
  bool PlayerBody(CourtBox& box) const;
  // 0 on the first court, 1 from hardestLevel on.
  float Hardness() const;
  // `velocity` as the hand throws it: turned and scaled by the errors of this court.
  engine::vec3 WithHandError(const ThrowSolver& solver, const engine::vec3& from, const engine::vec3& velocity,
                             float errorShare = 1);
  void GroundProbe();
  // Out of the way of the player's next throw: a step away from its ball
  // while we wait without ours.
  void KeepClearOfThePlayer();
  void MoveNearBall();
  void ReleaseBall();
  engine::Routine WaitForBallHiting();
  engine::Routine WaitToSetReady();
  engine::Routine WaitAfterGettingHit(float resetTime);

  // Taken on the first frame.
  engine::Rigidbody* rb = nullptr;
  engine::Rigidbody* ballRb = nullptr;
  engine::Animator* animator = nullptr;
  engine::CapsuleCollider* capsuleCollider = nullptr;
  engine::Ref<engine::SceneObject> ballDefaultParent;  // null: the ball is a root
  GameManager* gameManager = nullptr;  // the scene's managers, checked at Start
  LevelManager* levels_ = nullptr;
  SoundManager* sounds_ = nullptr;
  engine::TrailRenderer* ballTrail = nullptr;
  engine::SphereCollider* ballCollider = nullptr;
  engine::PhysicsWorld* physics = nullptr;
  float lastHitSpeed_ = 0;
  int missesInRow_ = 0;        // goal throws since the last goal, on this try of this court
  engine::Rigidbody* playerBallRb_ = nullptr;
  bool steppingAside_ = false;
  bool freshTry_ = true, firstOfTry_ = false;  // the next fetch, the current cycle: the first of a try
  float steppedFrom_ = 1e9f;  // where the player's ball lay when we last stepped clear of it
  double heldOffSince_ = -1;  // the fetch has waited for the ball to come down since then
  int fetches_ = 0;            // a ready wait is for the flight that began it: a fetch ends it
  int scoreAtGoalThrow_ = -1;  // the opponent's score at its last goal throw; -1: none yet this try

  engine::vec3 handOffset_{0.f};  // the hold point from the feet
  float ballRadius_ = 0.35f;
  Zandrel::GroundProbe probe_;
  OwnBallFilter ownBall_;
  const CharacterTriggers triggers_{};
  const int isKinematicBool;
  uint32_t kinematicSetAt_ = 0;  // the animator's values version just after IsKinematic was set
  bool kinematicSet_ = false;
};

}  // namespace Zandrel
