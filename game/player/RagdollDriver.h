#pragma once
// The scene's glue between a character and its jointed body: the states of
// the character's animator call the ragdoll operations. Grip and throw
// states take the grip and hitting arm poses; knock-down states (a hit)
// free the hips, switch to the weak springs and let the anchor the hips
// hang from drop to the floor, so the body falls as a rag doll; leaving
// them brings the strong springs back, lifts the anchor and turns the hips
// upright, so it stands up.
//
// While standing the hips stay held at the anchor, whatever the pose says,
// and while the arms hold or throw the ball the limbs carry no weight:
// Bullet lowers a spring to what one 0.02 s step can sample, so a body
// balanced on springs alone sinks to the floor and an arm held out to the
// ball droops to the hip. In the other states the weight hangs the arms
// down and makes a knocked-down body fall.
//
// The body only shows the match: its bodies are on kRigLayer, which the
// game's physics keeps in a Bullet world of its own (see Bootstrap), and
// nothing here draws from the shared random generator. In a world nobody
// draws that world is not stepped, and the driver does nothing after Start.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace Zandrel {

// The layer of the characters' jointed bodies.
inline constexpr int kRigLayer = 12;

class RagdollController;
class ArmPoseConfig;

class RagdollDriver : public engine::Component {
 public:
  engine::Ref<RagdollController> ragdoll;
  engine::Ref<ArmPoseConfig> poses;
  engine::Ref<engine::SceneObject> anchor;  // the kinematic body the hips hang from
  engine::Ref<engine::SceneObject> overHead;  // kept above the head, wherever it lies (the stun stars)
  float overHeadHeight = 0.45f;
  std::vector<std::string> gripStates{"Grip"};
  std::vector<std::string> throwStates{"Throw"};
  std::vector<std::string> downStates{"Hit", "HeavyHit"};
  float fallDrop = 0.65f;     // how far the anchor sinks while down, in world units
  float fallSeconds = 0.35f;  // game seconds to sink
  float getUpSeconds = 0.9f;  // game seconds to rise
  // Once a walk or slide carries the rising body along, the rest of the
  // rise takes this long: else a half-risen body is dragged over the floor.
  float carriedGetUpSeconds = 0.15f;
  float fallPush = 1.2f;      // speed given to the upper body along the hit
  float throwFlick = 4.5f;    // speed given to the forearms, up and ahead, as a throw starts

  bool IsDown() const { return mode_ == Mode::Down; }
  float AnchorDrop() const { return drop_; }  // 0 standing, fallDrop lying

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  enum class Mode { None, Normal, Grip, Throw, Down };
  Mode ModeOf(int stateHash) const;
  void Enter(Mode mode);
  void PlaceHips(float rise);
  void SetWeight(bool on);

  engine::Animator* animator_ = nullptr;
  std::vector<int> grip_, throw_, down_;
  Mode mode_ = Mode::None;
  engine::Rigidbody* hips_ = nullptr;
  std::vector<engine::Rigidbody*> limbs_;  // every part but the anchor
  engine::Transform* head_ = nullptr;
  engine::vec3 restPosition_{0.f};
  engine::vec3 hipsRest_{0.f};      // the hips' place on the anchor, standing
  engine::vec3 hipsPivot_{0.f};     // their joint's pivot, from their middle
  engine::quat hipsFrom_{1, 0, 0, 0};  // how they lay when getting up began
  float rise_ = 1;                  // 0 when getting up begins, 1 upright
  bool carried_ = false;            // moved along while rising
  engine::vec3 lastPosition_{0.f};  // the character's, the frame before
  float drop_ = 0;
  float hitSide_ = 0;  // x direction of the last ball that struck the character
};

}  // namespace Zandrel
