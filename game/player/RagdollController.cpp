/*
 * Switches two groups of joints between strong and weak springs by rewriting the spring value of
 * their angular drives. Key presses polled in Update and direct calls end in the same two
 * operations, which set isActive and then both groups. Start only looks up the input service, so
 * the configured strengths reach the joints at the first such call.
 */
#include "game/player/RagdollController.h"

#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/ConfigurableJoint.h"

using namespace engine;

namespace Zandrel {

namespace {
// Both angular drives get the spring; their dampers and force caps stay.
void SetSprings(const std::vector<Ref<ConfigurableJoint>>& joints, float spring) {
  for (const auto& ref : joints) {
    ConfigurableJoint* j = ref.get();
    // An empty reference in the list is skipped, and the remaining joints still get their spring.
    if (!j) continue;
    JointDrive x = j->angularXDrive(), yz = j->angularYZDrive();
    x.positionSpring = spring;
    yz.positionSpring = spring;
    j->SetAngularDrives(x, yz);
  }
}
}  // namespace

void RagdollController::ActivateRagdoll() {
  isActive = true;
  SetSprings(upperBody, upperBodyActivePos);
  SetSprings(lowerBody, lowerBodyActivePos);
}

void RagdollController::DeactivateRagdoll() {
  isActive = false;
  SetSprings(upperBody, upperBodyDeactivePos);
  SetSprings(lowerBody, lowerBodyDeactivePos);
}

void RagdollController::Start() { input_ = world().GetService<Input>(); }

void RagdollController::Update() {
  // Without an input service the keys do nothing, but direct calls still work.
  if (!input_) return;
  if (input_->GetKeyDown('a')) ActivateRagdoll();
  if (input_->GetKeyDown('s')) DeactivateRagdoll();
}

void RagdollController::Fields(FieldVisitor& v) {
  v("isActive", isActive);
  v("upperBody", upperBody);
  v("lowerBody", lowerBody);
  v("upperBodyActivePos", upperBodyActivePos);
  v("lowerBodyActivePos", lowerBodyActivePos);
  v("upperBodyDeactivePos", upperBodyDeactivePos);
  v("lowerBodyDeactivePos", lowerBodyDeactivePos);
}

}  // namespace Zandrel
