#include "game/character/BallSettle.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace Zandrel {

Routine BallSettle::Run(Component& owner, const Rigidbody& ball, Waits waits, std::function<bool(int)> success,
                        bool& ready) {
  World& world = owner.world();
  co_await WaitSeconds{waits.first};
  if (waits.stale && waits.stale()) co_return;
  const double t0 = world.time().time;
  const vec2 range = success(waits.quickChance) ? waits.quick : waits.slow;
  const float longest = world.random().Range(range.x, range.y);
  for (;;) {
    if (waits.stale && waits.stale()) co_return;
    const float settled = world.random().Range(0.1f, 1.f);
    // The in-flight test (a ray) only for a ball slow enough to settle: a
    // faster one waits on anyway.
    const bool moving = glm::length(ball.velocity()) > settled || (waits.inFlight && waits.inFlight());
    if (moving && world.time().time - t0 < longest) {
      co_await NextFrame{};
      continue;
    }
    ready = true;
    co_return;
  }
}

}  // namespace Zandrel
