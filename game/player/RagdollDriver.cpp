#include "game/player/RagdollDriver.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Collision.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/Wiring.h"
#include "game/player/ArmPoseConfig.h"
#include "game/player/RagdollController.h"

using namespace engine;

namespace Zandrel {

namespace {
std::vector<int> Hashes(const std::vector<std::string>& names) {
  std::vector<int> out;
  for (const std::string& n : names) out.push_back(Animator::StringToHash(n));
  return out;
}
bool Has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
}  // namespace

void RagdollDriver::Awake() {
  grip_ = Hashes(gripStates);
  throw_ = Hashes(throwStates);
  down_ = Hashes(downStates);
}

void RagdollDriver::Start() {
  Required(*this, "ragdoll", ragdoll);
  Required(*this, "poses", poses);
  Required(*this, "anchor", anchor);
  animator_ = GetComponent<Animator>();
  restPosition_ = anchor->transform().localPosition();
  if (poses->hips) {
    hips_ = poses->hips->GetComponent<Rigidbody>();
    hipsRest_ = poses->hips->transform().localPosition();
    if (auto* j = poses->hips->GetComponent<ConfigurableJoint>()) hipsPivot_ = j->anchor();
  }
  for (Rigidbody* rb : anchor->GetComponentsInChildren<Rigidbody>())
    if (&rb->gameObject() != anchor.get()) limbs_.push_back(rb);
  if (overHead)
    if (SceneObject* head = anchor->FindInHierarchy("Head")) head_ = &head->transform();
  ragdoll->ActivateRagdoll();
  Enter(Mode::Normal);
}

void RagdollDriver::PlaceHips(float rise) {
  // From how they lay to upright, turning about their joint's pivot.
  const float s = rise * rise * (3 - 2 * rise);
  const quat r = glm::slerp(hipsFrom_, quat(1, 0, 0, 0), s);
  Transform& t = hips_->transform();
  t.SetLocalRotation(r);
  t.SetLocalPosition(hipsRest_ + hipsPivot_ - r * hipsPivot_);
}

void RagdollDriver::SetWeight(bool on) {
  for (Rigidbody* rb : limbs_) rb->SetUseGravity(on);
}

RagdollDriver::Mode RagdollDriver::ModeOf(int state) const {
  if (Has(down_, state)) return Mode::Down;
  if (Has(throw_, state)) return Mode::Throw;
  if (Has(grip_, state)) return Mode::Grip;
  return Mode::Normal;
}

void RagdollDriver::Enter(Mode mode) {
  const Mode was = mode_;
  mode_ = mode;
  if (mode == Mode::Down) {
    poses->NormalPose();  // frees the hips and spine
    ragdoll->DeactivateRagdoll();
    SetWeight(true);
    // Over backwards, unless a ball said where it came from.
    const float facing = anchor->transform().forward().x >= 0 ? 1.f : -1.f;
    const float side = hitSide_ != 0 ? hitSide_ : -facing;
    for (const Ref<SceneObject>& part : {poses->spine, poses->hips})
      if (part)
        if (auto* rb = part->GetComponent<Rigidbody>()) rb->SetVelocity(rb->velocity() + vec3(side * fallPush, 0, 0));
    return;
  }
  if (was == Mode::Down) {
    ragdoll->ActivateRagdoll();
    rise_ = 0;
    if (hips_) hipsFrom_ = hips_->transform().localRotation();
  }
  hitSide_ = 0;
  SetWeight(mode == Mode::Normal);
  if (mode == Mode::Grip) poses->BallGripPose();
  else if (mode == Mode::Throw) {
    poses->BallHittingPose();
    // The hitting pose holds the arms where the grip had them; the flick
    // shows the throw before the drives bring them back.
    const float facing = anchor->transform().forward().x >= 0 ? 1.f : -1.f;
    const vec3 flick = glm::normalize(vec3(0.6f * facing, 1, 0)) * throwFlick;
    for (const Ref<SceneObject>& part : {poses->leftForeArm, poses->rightForeArm})
      if (part)
        if (auto* rb = part->GetComponent<Rigidbody>()) rb->SetVelocity(rb->velocity() + flick);
  }
  else poses->NormalPose();
  if (hips_) hips_->SetKinematic(true);
}

void RagdollDriver::Update() {
  // Everything below moves the jointed body and the stars over its head,
  // which only the picture shows: unseen, that body is never stepped.
  if (!world().drawn()) return;
  if (animator_) {
    const Mode m = ModeOf(animator_->CurrentStateHash());
    if (m != mode_) Enter(m);
  }
  // Real time, as the jointed body's physics (see PhysicsWorld::SetLayerApart).
  const float dt = static_cast<float>(world().time().unscaledDeltaTime);
  const vec3 at = transform().position();
  const bool rising = mode_ != Mode::Down && (rise_ < 1 || drop_ > 0);
  if (!rising) carried_ = false;
  else if (std::abs(at.x - lastPosition_.x) > 1e-3f) carried_ = true;
  lastPosition_ = at;
  const float getUp = std::max(carried_ ? std::min(carriedGetUpSeconds, getUpSeconds) : getUpSeconds, 1e-3f);
  if (mode_ == Mode::Down) drop_ = std::min(fallDrop, drop_ + dt * fallDrop / std::max(fallSeconds, 1e-3f));
  else drop_ = std::max(0.f, drop_ - dt * fallDrop / getUp);
  // Written every frame, so the anchor is placed, not carried: carried by
  // a character that slides in slow motion, a kinematic body moves
  // hundreds of units a second and flings the limbs hanging from it.
  anchor->transform().SetLocalPosition(restPosition_ - vec3(0, drop_, 0));
  if (mode_ != Mode::Down && hips_) {
    rise_ = std::min(1.f, rise_ + dt / getUp);
    PlaceHips(rise_);  // placed each frame too, for the same reason
  }
  if (overHead && head_) overHead->transform().SetPosition(head_->position() + vec3(0, overHeadHeight, 0));
}

void RagdollDriver::OnCollisionEnter(const Collision& collision) {
  // The ball's travel decides which way the body goes over.
  if (collision.rigidbody && std::abs(collision.relativeVelocity.x) > 0.5f)
    hitSide_ = collision.relativeVelocity.x > 0 ? 1.f : -1.f;
}

void RagdollDriver::Fields(FieldVisitor& v) {
  v("ragdoll", ragdoll);
  v("poses", poses);
  v("anchor", anchor);
  v("overHead", overHead);
  v("overHeadHeight", overHeadHeight);
  v("gripStates", gripStates);
  v("throwStates", throwStates);
  v("downStates", downStates);
  v("fallDrop", fallDrop);
  v("fallSeconds", fallSeconds);
  v("getUpSeconds", getUpSeconds);
  v("carriedGetUpSeconds", carriedGetUpSeconds);
  v("fallPush", fallPush);
  v("throwFlick", throwFlick);
}

}  // namespace Zandrel
