#include "game/character/CharacterWalk.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

namespace {
constexpr float kSkyAbove = 4.f;  // open room over the hand that a goal throw needs
}  // namespace

bool CharacterWalk::Blocked(const Component& owner, const Body& body, Collider** buffer) {
  if (!body.physics || !body.capsule) return false;
  const WalkCapsule c = WalkCapsule::Build(owner.transform(), *body.capsule, body.yLocalOffset1, body.yLocalOffset2);
  return body.physics->OverlapCapsule(c.lower, c.upper, c.radius, buffer, 4, body.groundLayer) > 0;
}

bool CharacterWalk::WallAhead(const Body& body, const vec3& from, vec3& to) {
  if (!body.physics || !body.capsule) return false;
  const float dx = to.x - from.x;
  if (std::fabs(dx) < 1e-4f) return false;
  const vec3 dir(dx > 0 ? 1.f : -1.f, 0, 0);
  const float radius = body.capsule->radius();
  bool hitAny = false;
  float room = std::fabs(dx);
  for (const float h : {0.3f, 0.9f, 1.5f}) {
    RaycastHit hit;
    if (body.physics->Raycast(from + vec3(0, h, 0), dir, hit, std::fabs(dx) + radius, body.groundLayer)) {
      hitAny = true;
      room = std::min(room, std::max(0.f, hit.distance - radius - 0.02f));
    }
  }
  if (hitAny) to.x = from.x + dir.x * room;
  return hitAny;
}

Routine CharacterWalk::Run(Component& owner, Body body, vec3 target, float duration, Rules rules,
                           std::function<void()> onComplete) {
  const Time& time = owner.world().time();
  auto now = [&time, real = rules.realClock] { return real ? time.realtimeSinceStartup : time.time; };
  const double start = now();
  Collider* results[4] = {};  // one buffer for the whole walk
  bool wedged = rules.walkOutOfWedge && Blocked(owner, body, results);
  const float wedgeX = wedged ? results[0]->transform().position().x : 0.f;
  while (body.rb && now() - start <= duration) {
    const bool blocked = Blocked(owner, body, results);
    if (!blocked) wedged = false;
    const float px = body.rb ? body.rb->position().x : 0.f;
    const bool outward = wedged && (target.x - px) * (px - wedgeX) > 0;
    if (blocked && !outward) {
      if (rules.stopWhenBlocked) {
        if (rules.logBlocked) Log::Info("Hit Wall");
        break;
      }
    } else {
      const vec3 p = body.rb->position();
      const double e = now() - start;
      vec3 next = p + (target - p) * static_cast<float>(e / duration);
      // A frame's step can be longer than a wall is thick (late in a walk,
      // a slide in slow motion): the test capsule would never touch the
      // divider it passes. Stop at the wall instead.
      const bool wallAhead = rules.stopWhenBlocked && WallAhead(body, p, next);
      body.rb->MovePosition(next, rules.pushSpeed);
      if (wallAhead && rules.stopWhenBlocked) {
        if (rules.logBlocked) Log::Info("Hit Wall");
        co_await NextFrame{};
        break;
      }
    }
    co_await NextFrame{};
  }
  if (rules.land && body.rb && body.physics && body.capsule) {
    // A walk that met a wall stops against it, the hand perhaps inside it.
    const vec3 p = body.rb->position();
    const vec3 spot = StandingSpot(*body.physics, body.groundLayer, p + vec3(0, 0.3f, 0), body.capsule->radius(),
                                   body.hand, body.ballRadius, p, false);
    if (spot != p + vec3(0, 0.3f, 0)) body.rb->MovePosition(spot, rules.pushSpeed);
  }
  if (onComplete) onComplete();
}

vec3 CharacterWalk::StandingSpot(const PhysicsWorld& physics, LayerMask ground, const vec3& ball, float radius,
                                 const vec3& hand, float ballRadius, const vec3& standing, bool stepOut,
                                 const std::vector<CourtBox>& sweeps) {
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
  if (!stepOut) return spot;
  // Under a ledge the body or the ball in the hand would be inside it, or
  // the ball could only be thrown out sideways: step out to the nearest side
  // where both are clear with open sky over the hand, on the same floor.
  // The checks of a spot are questions to a world that stands still
  // meanwhile: their order changes no answer, so the cheapest come first.
  auto clear = [&](const vec3& feet) {
    Collider* found[4] = {};
    const vec3 h = feet + vec3(hand.x, hand.y, 0);
    for (const CourtBox& b : sweeps) {
      const float bottom = b.center.y - b.half.y;
      if (std::fabs(h.x - b.center.x) < b.half.x + ballRadius && bottom > h.y && bottom < h.y + kSkyAbove) return false;
    }
    if (physics.OverlapCapsule(h, h, ballRadius + margin * 0.5f, found, 4, ground) > 0) return false;
    for (const float dx : {-ballRadius, 0.f, ballRadius})
      if (physics.Raycast(h + vec3(dx, 0, 0), vec3(0, 1, 0), kSkyAbove, ground)) return false;
    const vec3 lo = feet + vec3(0, radius + 0.1f, 0), hi = feet + vec3(0, std::max(hand.y, 1.8f) - radius, 0);
    return physics.OverlapCapsule(lo, hi, radius - 0.02f, found, 4, ground) == 0;
  };
  // A wall between the character and the spot (the divider, with the ball
  // across it) is not walked through: it stands on its own side.
  // Nor is one flown over from a platform or onto one: a wall rising from
  // the lower end's floor (at the knee) stands between them too.
  auto reachable = [&](const vec3& feet) {
    const float y = std::max(feet.y, standing.y) + 0.9f;
    const float dx = feet.x - standing.x;
    if (std::fabs(dx) < 1e-3f) return true;
    const vec3 dir(dx > 0 ? 1.f : -1.f, 0, 0);
    if (physics.Raycast(vec3(standing.x, y, standing.z), dir, std::fabs(dx), ground)) return false;
    if (std::fabs(feet.y - standing.y) < 0.2f) return true;
    const bool fromSpot = feet.y < standing.y;
    const vec3 low = fromSpot ? feet : standing;
    return !physics.Raycast(low + vec3(0, 0.3f, 0), fromSpot ? -dir : dir, std::fabs(dx), ground);
  };
  // Across the divider every spot is clear and out of reach: one ray
  // tells it, before the five questions of clear.
  if (reachable(spot) && clear(spot)) return spot;
  auto near = [&](const vec3& from, float farthest) -> std::optional<vec3> {
    for (float d = 0.25f; d <= farthest; d += 0.25f)
      for (const float side : {-1.f, 1.f}) {
        vec3 at(from.x + side * d, from.y, from.z);
        if (!GroundProbe::FloorBelow(physics, at + vec3(0, 0.3f, 0), ground, 1.f, floor) ||
            std::fabs(floor - from.y) > 0.2f)
          continue;
        at.y = floor;
        if (reachable(at) && clear(at)) return at;
      }
    return std::nullopt;
  };
  if (const auto at = near(spot, 8.f)) return *at;
  // A ball on a platform across the divider: the nearest spot on the
  // character's own side, on the floor below.
  float below = 0;
  if (!reachable(spot) &&
      GroundProbe::FloorBelow(physics, vec3(spot.x, standing.y + 0.3f, spot.z), ground, 60.f, below) &&
      std::fabs(below - spot.y) > 0.2f)
    if (const auto at = near(vec3(spot.x, below, spot.z), 16.f)) return *at;
  return spot;
}

}  // namespace Zandrel
