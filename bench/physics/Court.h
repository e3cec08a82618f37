#pragma once
// The benchmark court, described once and built twice: through the engine's
// physics layer and straight on Bullet, with the same bodies, settings and
// pushes, so the two can be stepped side by side.
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace court {

using engine::vec3;

enum class Shape { Box, Sphere, CapsuleX, CapsuleY };

struct Body {
  const char* name;
  Shape shape;
  vec3 size;  // box: sides; sphere: radius in x; capsule: radius in x, height (caps included) in y
  vec3 position;
  float mass = 0;  // 0: static
  bool trigger = false;
  float bounciness = 0;
  bool upright = false;  // rotation frozen (the characters)
  int layer = 0;
  int connectedTo = -1;  // index of the body a joint holds this one to
  vec3 anchor{0.f};
  float spring = 0, damper = 0;
};

constexpr int kGroundLayer = 8;

// Floor, six walls and platforms, a goal trigger, two capsule characters and
// two balls; with rigs, two jointed characters of eleven bodies each.
std::vector<Body> Describe(bool rigs);

// What is pushed at step n (every 50 steps the balls are thrown again and
// the characters and rigs get a shove), the same for both builds.
struct Push {
  int body;
  vec3 velocity;   // set when the body is a ball
  vec3 impulse;    // added otherwise
};
std::vector<Push> PushesAt(const std::vector<Body>& bodies, long step);

}  // namespace court
