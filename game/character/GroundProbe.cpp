/*
 * Casts rays straight down to find the floor, either to drive the animator's fall and ground
 * triggers or to give the floor's height. The caller keeps isFalling between calls to Run, which
 * sets the fall trigger only when that flag changes.
 */
#include "game/character/GroundProbe.h"

#include "engine/anim/Animator.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/character/CharacterTriggers.h"

using namespace engine;

namespace Zandrel {

bool GroundProbe::Run(const PhysicsWorld& physics, const vec3& position, bool& isFalling, Animator& animator,
                      const CharacterTriggers& t) const {
  // The ray starts yOffset above the position, so it reaches groundDistance - yOffset below it.
  const bool grounded = physics.Raycast(position + vec3(0, yOffset, 0), vec3(0, -1, 0), groundDistance, groundLayer);
  if (grounded) {
    if (style == Style::Earlier) animator.ResetTrigger(t.ground);
    if (isFalling) {
      isFalling = false;
      if (style == Style::Earlier) animator.ResetTrigger(t.fall);
      animator.SetTrigger(t.ground);
    } else if (style == Style::Earlier && animator.IsInState(fallingState)) {
      animator.SetTrigger(t.ground);
    }
  } else if (!isFalling) {
    if (style == Style::Player) animator.ResetTrigger(t.ground);
    animator.SetTrigger(t.fall);
    isFalling = true;
  }
  return grounded;
}

// On a miss y keeps its old value.
bool GroundProbe::FloorBelow(const PhysicsWorld& physics, const vec3& from, LayerMask ground, float depth, float& y) {
  RaycastHit hit;
  if (!physics.Raycast(from, vec3(0, -1, 0), hit, depth, ground)) return false;
  y = hit.point.y;
  return true;
}

}  // namespace Zandrel
