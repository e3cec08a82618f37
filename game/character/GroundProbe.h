#pragma once
// A character's ground probe: a short ray down from just above its feet,
// and the "Fall" and "Ground" signals to its animator when that changes.
// The characters differ in what they reset; Style names the differences.
#include "engine/core/Math.h"
#include "engine/physics/LayerMask.h"

namespace engine {
class Animator;
class PhysicsWorld;
}  // namespace engine

namespace Zandrel {

struct CharacterTriggers;

struct GroundProbe {
  enum class Style {
    Opponent,  // plain: "Fall" on leaving, "Ground" on landing
    Player,    // also clears a stale "Ground" before signalling a fall
    Earlier,   // clears "Ground" on every hit; lands a character still shown falling
  };

  float yOffset = 0.5f;
  float groundDistance = 1;
  engine::LayerMask groundLayer;
  Style style = Style::Opponent;
  int fallingState = 0;  // the animator state that counts as falling (Earlier)

  // One probe from `position`; returns whether it hit, and updates
  // isFalling and the animator.
  bool Run(const engine::PhysicsWorld& physics, const engine::vec3& position, bool& isFalling,
           engine::Animator& animator, const CharacterTriggers& triggers) const;

  // The height of the ground straight below `from` (within `depth`); false
  // when there is none.
  static bool FloorBelow(const engine::PhysicsWorld& physics, const engine::vec3& from, engine::LayerMask ground,
                         float depth, float& y);
};

}  // namespace Zandrel
