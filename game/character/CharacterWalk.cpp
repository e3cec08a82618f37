#include "game/character/CharacterWalk.h"

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/GroundProbe.h"
#include "game/character/WalkCapsule.h"

using namespace engine;

namespace Zandrel {

bool CharacterWalk::Blocked(const Component& owner, const Body& body, Collider** buffer) {
  if (!body.physics || !body.capsule) return false;
  const WalkCapsule c = WalkCapsule::Build(owner.transform(), *body.capsule, body.yLocalOffset1, body.yLocalOffset2);
  return body.physics->OverlapCapsule(c.lower, c.upper, c.radius, buffer, 4, body.groundLayer) > 0;
}

Routine CharacterWalk::Run(Component& owner, Body body, vec3 target, float duration, Rules rules,
                           std::function<void()> onComplete) {
  const Time& time = owner.world().time();
  auto now = [&time, real = rules.realClock] { return real ? time.realtimeSinceStartup : time.time; };
  const double start = now();
  Collider* results[4] = {};  // one buffer for the whole walk
  while (body.rb && now() - start <= duration) {
    if (Blocked(owner, body, results)) {
      if (rules.stopWhenBlocked) {
        if (rules.logBlocked) Log::Info("Hit Wall");
        break;
      }
    } else {
      const vec3 p = body.rb->position();
      const double e = now() - start;
      body.rb->MovePosition(p + (target - p) * static_cast<float>(e / duration), rules.pushSpeed);
    }
    co_await NextFrame{};
  }
  if (rules.land && body.rb && body.physics && body.capsule) {
    // A walk that met a wall stops against it, the hand perhaps inside it.
    const vec3 p = body.rb->position();
    const vec3 spot = StandingSpot(*body.physics, body.groundLayer, p + vec3(0, 0.3f, 0), body.capsule->radius(),
                                   body.hand, body.ballRadius);
    if (spot != p + vec3(0, 0.3f, 0)) body.rb->MovePosition(spot, rules.pushSpeed);
  }
  if (onComplete) onComplete();
}

vec3 CharacterWalk::StandingSpot(const PhysicsWorld& physics, LayerMask ground, const vec3& ball, float radius,
                                 const vec3& hand, float ballRadius) {
  float floor = 0;
  if (!GroundProbe::FloorBelow(physics, ball + vec3(0, 0.05f, 0), ground, 60.f, floor)) return ball;
  vec3 spot(ball.x, floor, ball.z);
  // Room to each side at the body's middle and at the hand's height; the
  // hand reaches out to one side by hand.x.
  const float margin = 0.05f;
  for (int pass = 0; pass < 2; ++pass)
    for (const float side : {-1.f, 1.f}) {
      const vec3 dir(side, 0, 0);
      // The body.
      RaycastHit hit;
      const vec3 waist = spot + vec3(0, 0.9f, 0);
      const float bodyRoom = radius + margin;
      if (physics.Raycast(waist, dir, hit, bodyRoom, ground)) spot.x -= side * (bodyRoom - hit.distance);
      // The ball in the hand, when the hand is on this side.
      if (hand.x * side > 0) {
        const float reach = std::fabs(hand.x) + ballRadius + margin;
        const vec3 shoulder = spot + vec3(0, hand.y, 0);
        if (physics.Raycast(shoulder, dir, hit, reach, ground)) spot.x -= side * (reach - hit.distance);
      }
    }
  // The floor where it ended up (a nudge can step off a platform).
  if (GroundProbe::FloorBelow(physics, vec3(spot.x, ball.y + 0.05f, spot.z), ground, 60.f, floor)) spot.y = floor;
  return spot;
}

}  // namespace Zandrel
