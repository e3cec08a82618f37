#pragma once

namespace Zandrel {

// The arm pose a character's ragdoll is set to.
enum class CharacterPose { Normal = 0, BallGrip = 1, BallHitting = 2 };

}  // namespace Zandrel
