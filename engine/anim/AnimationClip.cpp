/*
 * Turns a time into bone offsets: LocalTime wraps or clamps the time played, and Sample finds the
 * keys around it and blends them. The caller's arrays must already have an entry for each bone
 * index the curves use.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Index of the last key at or before t (keys sorted, at least one).
template <class Key>
size_t Segment(const std::vector<Key>& keys, float t) {
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float x, const Key& k) { return x < k.time; });
  // A time before the first key also gives 0; Sample then holds that key's value through its t <=
  // a.time test.
  return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}
}  // namespace

float AnimationClip::LocalTime(float t) const {
  if (length <= 0) return 0;
  if (loop) {
    const float w = std::fmod(t, length);
    // fmod keeps the sign of t: with length 2, t = -0.5 gives -0.5, which becomes 1.5.
    return w < 0 ? w + length : w;
  }
  return std::clamp(t, 0.f, length);
}

void AnimationClip::Sample(float t, std::vector<quat>& rotations, std::vector<vec3>& positions) const {
  for (const Curve& c : curves) {
    if (!c.rotation.empty()) {
      const size_t i = Segment(c.rotation, t);
      const auto& a = c.rotation[i];
      if (i + 1 >= c.rotation.size() || t <= a.time) {
        rotations[c.bone] = a.value;
      } else {
        const auto& b = c.rotation[i + 1];
        const float u = Ease((t - a.time) / (b.time - a.time));
        rotations[c.bone] = glm::slerp(a.value, b.value, u);
      }
    }
    if (!c.position.empty()) {
      const size_t i = Segment(c.position, t);
      const auto& a = c.position[i];
      if (i + 1 >= c.position.size() || t <= a.time) {
        positions[c.bone] = a.value;
      } else {
        const auto& b = c.position[i + 1];
        const float u = Ease((t - a.time) / (b.time - a.time));
        positions[c.bone] = glm::mix(a.value, b.value, u);
      }
    }
  }
}

}  // namespace engine
