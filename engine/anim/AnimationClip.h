#pragma once
// Keyframed motion of a character's bones. Keys are offsets from each
// bone's rest pose (the local pose it had when the animator bound it):
// rotations turn the rest rotation in the parent's frame, positions add to
// the rest position. Bones are indexes into the controller's bone list.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class AnimationClip {
 public:
  struct RotationKey {
    float time;
    quat value;
  };
  struct PositionKey {
    float time;
    vec3 value;
  };
  struct Curve {
    int bone = 0;
    std::vector<RotationKey> rotation;  // ascending times
    std::vector<PositionKey> position;
  };

  std::string name;
  float length = 0;     // seconds; 0 for a still pose
  bool loop = false;    // wraps past the end; otherwise holds the last key
  bool smooth = false;  // eases in and out of every key instead of a straight line
  std::vector<Curve> curves;

  // The clip's own time for a state that has played `t` seconds.
  float LocalTime(float t) const;
  // Writes this clip's offsets at local time t for the bones it animates;
  // other entries are left as they are.
  void Sample(float t, std::vector<quat>& rotations, std::vector<vec3>& positions) const;

 private:
  float Ease(float u) const { return smooth ? u * u * (3.f - 2.f * u) : u; }
};

}  // namespace engine
