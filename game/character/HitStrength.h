#pragma once
// How hard a ball struck a character, by its speed: no effect, a light hit
// or a heavy one, and the stun each gives. The characters draw the lines
// in different places (and on different sides of them).
#include "engine/core/Random.h"

namespace Zandrel {

enum class HitStrength { None, Light, Heavy };

struct HitRules {
  float light = 10;           // a hit from this speed ...
  bool lightIncluded = true;  // ... itself included, or only above it
  float heavy = 20;
  bool heavyIncluded = false;

  // The player's and the opponent's: light from 10, heavy above 20.
  static HitRules Standard() { return {}; }
  // The earlier opponent's: light above 5, heavy from 15.
  static HitRules Earlier() { return {5, false, 15, true}; }

  HitStrength Classify(float speed) const {
    auto past = [speed](float line, bool included) { return speed > line || (included && speed == line); };
    if (past(heavy, heavyIncluded)) return HitStrength::Heavy;
    if (past(light, lightIncluded)) return HitStrength::Light;
    return HitStrength::None;
  }

  // Seconds of stun: 2 to 4 after a light hit, 5 to 8 after a heavy one.
  static float StunSeconds(HitStrength s, engine::Random& random) {
    return s == HitStrength::Heavy ? random.Range(5.f, 8.f) : random.Range(2.f, 4.f);
  }
};

}  // namespace Zandrel
