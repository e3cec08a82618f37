#pragma once
// One touch, one throw: touching snatches the ball into the hand and slows
// time, dragging grows and turns the aim arrow, lifting the finger throws
// along the drag and pushes the character back. A fast opponent ball
// knocks the character down for a few seconds.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/LayerMask.h"
#include "game/character/CharacterTriggers.h"
#include "game/character/GroundProbe.h"
#include "game/character/OwnBallFilter.h"

namespace engine {
class Animator;
class Camera;
class CapsuleCollider;
class Input;
class MeshRenderer;
class ParticleSystem;
class PhysicsWorld;
class Rigidbody;
class SphereCollider;
class TrailRenderer;
}  // namespace engine

namespace Zandrel {

class ArrowGenerator;
class GameManager;
class SoundManager;

class PlayerController : public engine::Component {
 public:
  // Scene references.
  engine::Ref<engine::SceneObject> ball;
  engine::Ref<engine::SceneObject> ballHoldPos;
  engine::Ref<engine::SceneObject> arrow;
  engine::Ref<engine::ParticleSystem> stunnedEffect;

  // Tuning.
  float arrowRotSpeed = 5;
  float reverseForce = 10;
  float maxDrag = 10;
  float hitPower = 5;
  float groundDistance = 1;
  float yOffset = 0.5f;
  engine::LayerMask groundLayer;

  // State, shown for inspection.
  bool isBallInHand = false;
  bool isFalling = false;
  bool isOnHit = false;
  float yLocalOffset1 = 0.08f;
  float yLocalOffset2 = 0.11f;

  // Working values, readable for tests and debugging.
  bool isDragged() const { return isDragged_; }
  bool isSloMo() const { return isSloMo_; }
  const engine::vec3& dragStartPos() const { return dragStartPos_; }
  const engine::vec3& arrowDir() const { return arrowDir_; }
  const engine::vec3& forceTowards() const { return forceTowards_; }
  // The angle, in degrees about z, the arrow last turned toward.
  float arrowAngle() const { return arrowAngle_; }

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void GroundProbe();
  void HandleTouch();
  void DragStart();
  void Dragging();
  void DragReleased();
  void ReleaseBall();
  void SlowMotion();
  void NormalMotion();
  void Timer(float interval, std::function<void()> onComplete);
  engine::Routine TimerRoutine(float interval, std::function<void()> onComplete);
  engine::Routine WaitAfterGettingHit(float waitTime);
  // The touch's point on the plane z = 0, as the camera saw it at the
  // touch-down: the camera follows the ball, and a drag means what the
  // finger did on the screen.
  engine::vec3 TouchWorldPoint(const engine::vec2& screen) const;

  engine::Rigidbody* rb = nullptr;
  engine::Rigidbody* ballRb = nullptr;
  engine::Animator* animator = nullptr;
  engine::CapsuleCollider* capsuleCollider = nullptr;
  engine::SphereCollider* ballCollider = nullptr;
  engine::TrailRenderer* ballTrail = nullptr;
  engine::Ref<engine::SceneObject> ballDefaultParent;
  GameManager* gameManager = nullptr;  // the scene's managers, checked at Start
  SoundManager* sounds_ = nullptr;
  ArrowGenerator* arrowGenerator = nullptr;
  engine::MeshRenderer* arrowMesh = nullptr;
  engine::Camera* mainCamera = nullptr;
  engine::Input* input_ = nullptr;
  engine::PhysicsWorld* physics_ = nullptr;

  bool isDragged_ = false;
  engine::vec2 touchPosition_{0.f};
  engine::vec3 dragStartPos_{0.f};
  engine::vec3 arrowDir_{0.f};
  engine::vec3 forceTowards_{0.f};
  float arrowAngle_ = 0;
  bool isSloMo_ = false;
  int lastPhase_ = -1;  // for tracing phase changes

  engine::vec3 touchCameraPos_{0.f};
  engine::quat touchCameraRot_{1.f, 0.f, 0.f, 0.f};
  engine::vec3 handOffset_{0.f};
  float ballRadius_ = 0.35f;
  Zandrel::GroundProbe probe_;
  OwnBallFilter ownBall_;
  const CharacterTriggers triggers_{};
};

}  // namespace Zandrel
