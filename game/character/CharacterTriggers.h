#pragma once
// The animator triggers both characters share, hashed once.
#include "engine/anim/Animator.h"

namespace Zandrel {

struct CharacterTriggers {
  int grip = engine::Animator::StringToHash("Grip");
  int idle = engine::Animator::StringToHash("Idle");
  int hit = engine::Animator::StringToHash("Hit");
  int heavyHit = engine::Animator::StringToHash("HeavyHit");
  int fall = engine::Animator::StringToHash("Fall");
  int ground = engine::Animator::StringToHash("Ground");
};

}  // namespace Zandrel
