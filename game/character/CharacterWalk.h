#pragma once
// A character's walk (the opponent's to its ball) or slide (the player's
// toward its ball): each frame closes the share elapsed/duration of the gap
// still left, so it starts slowly, speeds up and ends practically there,
// unless the test capsule (WalkCapsule) meets the ground layers. The
// characters differ in the clock, in what a block does and in the log;
// Rules names the differences.
//
// The body is moved as a kinematic physics move that pushes at most
// `pushSpeed`: a real-time walk during slow motion covers in one short
// physics step what it means to cover in a frame, and would otherwise hand
// that speed to a ball it brushes.
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/physics/LayerMask.h"
#include "game/character/ThrowSolver.h"

namespace engine {
class CapsuleCollider;
class Collider;
class Component;
class PhysicsWorld;
class Rigidbody;
}  // namespace engine

namespace Zandrel {

struct CharacterWalk {
  struct Rules {
    bool realClock = true;        // or the scaled game clock
    bool stopWhenBlocked = true;  // or skip the blocked frame's move and go on
    bool logBlocked = false;      // "Hit Wall"
    float pushSpeed = 6;          // the most speed the walk hands to what it meets
    bool land = false;            // end on the floor below, the hand clear of walls
    // A walk that starts against a box (dropped off a ledge beside its
    // underside) goes on while it moves away from it: else every walk stops
    // at once and the character stays stuck there for good.
    bool walkOutOfWedge = false;
  };

  struct Body {
    engine::Rigidbody* rb = nullptr;
    const engine::CapsuleCollider* capsule = nullptr;
    const engine::PhysicsWorld* physics = nullptr;
    engine::LayerMask groundLayer;
    float yLocalOffset1 = 0.08f;
    float yLocalOffset2 = 0.11f;
    engine::vec3 hand{0.f};  // the hold point from the feet, for landing clear of walls
    float ballRadius = 0.35f;
  };

  // The walk as a timed sequence of `owner`; onComplete runs when it ends
  // by time or by a block.
  static engine::Routine Run(engine::Component& owner, Body body, engine::vec3 target, float duration, Rules rules,
                             std::function<void()> onComplete);

  // Whether a wall stands between the feet at `from` and at `to` (along x,
  // at knee, waist and shoulder height); if so `to` is moved back to stop
  // short of it.
  static bool WallAhead(const Body& body, const engine::vec3& from, engine::vec3& to);

  // Whether the character's test capsule, where it stands now, overlaps
  // the ground layers (4 results at most, into `buffer`).
  static bool Blocked(const engine::Component& owner, const Body& body, engine::Collider** buffer);

  // Where a character of `radius` stands to reach a ball at `ball`: on the
  // floor straight below it, and far enough from walls that neither its
  // body nor the ball at `hand` (its hold point, from its feet) is inside
  // one. With `stepOut`, also not under a ledge (open sky over the hand, for
  // a throw up; `sweeps`, the regions moving props sweep, count as ledges
  // wherever the props are now), and on the side of any wall where the
  // character stands now (`standing`, its feet). `ball` itself when there is
  // no floor below.
  static engine::vec3 StandingSpot(const engine::PhysicsWorld& physics, engine::LayerMask ground,
                                   const engine::vec3& ball, float radius, const engine::vec3& hand,
                                   float ballRadius, const engine::vec3& standing, bool stepOut = true,
                                   const std::vector<CourtBox>& sweeps = {});
};

}  // namespace Zandrel
