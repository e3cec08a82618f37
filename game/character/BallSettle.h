#pragma once
// The opponent's wait after a throw before it may fetch its ball again: a
// first wait, then until the ball has nearly stopped (under a speed drawn
// anew each frame from 0.1 to 1), but no longer than a limit that is short
// on a lucky draw and long otherwise. All on the scaled clock.
// With an in-flight test, a ball in the air never counts as settled: a lob
// is slow at its apex.
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {
class Component;
class Rigidbody;
}  // namespace engine

namespace Zandrel {

struct BallSettle {
  struct Waits {
    float first = 2;
    int quickChance = 40;                 // percent
    engine::vec2 quick{2.f, 3.f};        // the limit on a lucky draw
    engine::vec2 slow{4.f, 8.f};         // and otherwise
    std::function<bool()> inFlight;      // null: the ball is never taken to be in the air
    std::function<bool()> stale;         // true: the wait is over without setting ready
  };

  // Sets `ready` when done; `success` is the owner's chance draw.
  static engine::Routine Run(engine::Component& owner, const engine::Rigidbody& ball, Waits waits,
                             std::function<bool(int)> success, bool& ready);
};

}  // namespace Zandrel
