#pragma once
// Works out throws the way a practised player judges them: the launch
// velocity that brings a ball down through the hoop, or a flat fast one at
// a target. It steps the ball's flight as the physics does (gravity, then
// drag, then the move, at the fixed step), so what it finds is what flies.
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class SceneObject;
}

namespace Zandrel {

// A solid box of the court in the plane of play, for keeping paths clear.
struct CourtBox {
  engine::vec2 center{0.f};
  engine::vec2 half{0.f};
  bool moving = false;  // the region a moving piece sweeps: a hand beside it gets no way out through it
};

struct ThrowModel {
  engine::vec3 gravity{0, -9.81f, 0};
  float drag = 0;         // per second, as Rigidbody::drag
  float mass = 3;         // the ball's
  float hitPower = 5;     // impulse per unit of drag
  float maxDrag = 10;     // longest drag that counts
  double step = 0.02;     // the physics step at normal speed
  double maxFlight = 6;   // seconds simulated at most
  float ballRadius = 0.35f;
  float clearance = 0.05f;  // room kept between the ball and every box on the way
  // A goal arc must still drop through the hoop clear of its rims with the
  // launch turned this far (degrees) either way: a hand never throws the
  // exact arc, and an arc that grazes a rim comes off it. Much more and
  // some courts' start spots have none.
  float aimSpare = 1.0f;

  float maxSpeed() const { return maxDrag * hitPower / mass; }
};

class ThrowSolver {
 public:
  explicit ThrowSolver(ThrowModel model, std::vector<CourtBox> boxes = {})
      : model_(model), boxes_(std::move(boxes)) {}
  const ThrowModel& model() const { return model_; }

  // Launch velocities (x-y plane) that come down through `goal` at least
  // `steepness` times as fast downward as sideways, within the throw's
  // reach and clear of the boxes until then, one per apex height tried,
  // lowest arc first. With a `volume` (the goal's trigger box) the ball must
  // also first touch it falling that steeply: a ball that rises into the
  // volume (from under the hoop, or an apex inside it) does not count; and
  // it must fall on through the volume's floor clear of every box (the
  // rims), and so with the launch turned by aimSpare either way.
  std::vector<engine::vec3> GoalThrows(const engine::vec3& from, const engine::vec3& goal, float steepness = 1.3f,
                                       const CourtBox* volume = nullptr) const;
  // Whether GoalThrows has any: it stops at the lowest arc there is.
  bool HasGoalThrow(const engine::vec3& from, const engine::vec3& goal, float steepness = 1.3f,
                    const CourtBox* volume = nullptr) const;
  // Throws that bring the ball down through the height of `toward` clear of
  // the boxes, at `toward` itself if any does, else at the farthest point on
  // the way there that one reaches: the way out from under a ledge or from
  // behind a wall. Low arcs too, for a ceiling overhead; highest arc first.
  std::vector<engine::vec3> WayOut(const engine::vec3& from, const engine::vec3& toward) const;
  // The flattest throw at nearly full power whose path passes through
  // `target`; false when no angle reaches it.
  bool DirectThrow(const engine::vec3& from, const engine::vec3& target, engine::vec3& velocity) const;

  // The `n` slowest of `arcs`, slowest first: the throws a small error in
  // the angle moves least, the ones a person learns to throw.
  static std::vector<engine::vec3> Gentlest(std::vector<engine::vec3> arcs, size_t n);
  // Gentlest(GoalThrows(...), n), judging only as many arcs as it takes.
  std::vector<engine::vec3> GentlestGoalThrows(const engine::vec3& from, const engine::vec3& goal, size_t n,
                                               float steepness = 1.3f, const CourtBox* volume = nullptr) const;

  // The drag (world units, before the length limit) that launches `velocity`.
  engine::vec3 DragFor(const engine::vec3& velocity) const { return velocity * (model_.mass / model_.hitPower); }

  // Where the flight from `from` at `velocity` first comes down through
  // height y; false when it never does within maxFlight or, with
  // `keepClear`, when it comes too near a box before that.
  bool CrossingDown(const engine::vec3& from, const engine::vec3& velocity, float y, engine::vec3& at,
                    engine::vec3& velocityThere, bool keepClear = false) const;
  bool Clear(const engine::vec3& p) const;
  bool Near(const CourtBox& box, const engine::vec3& p) const;

  // The trigger box of the goal volume at `goal` in the plane of play; false
  // when it has none.
  static bool VolumeOf(engine::SceneObject& goal, CourtBox& volume);

  // The solid boxes of a placed level (its box colliders that are not
  // triggers), in the plane of play.
  static std::vector<CourtBox> BoxesOf(engine::SceneObject& level);
  // Only the regions its moving props sweep.
  static std::vector<CourtBox> SweepsOf(engine::SceneObject* level);

 private:
  // A launch's upward speed for one apex height tried, and how far the
  // box-free flight at 1 unit/s sideways has gone when it comes down
  // through the goal's height.
  struct Rise {
    float vy;
    float perUnit;
    float yLo, yHi;  // the heights the flight passes through on the way
  };
  // A box in the plane of play about (part of) a flight.
  struct Span {
    engine::vec2 lo{0.f}, hi{0.f};
  };
  // The launch of `rise` toward `goal`, and a launch's speed: one place
  // each, so that sorting and judging see the same bits.
  static engine::vec3 LaunchOf(const engine::vec3& from, const engine::vec3& goal, const Rise& rise) {
    return engine::vec3((goal.x - from.x) / rise.perUnit, rise.vy, 0);
  }
  static float Speed(const engine::vec3& v) { return glm::length(v); }
  // Calls each(rises, n) for the apex heights tried, lowest first, in
  // batches of at most 4 (those that come down through goalY), while it
  // returns true.
  template <class F>
  void EachRise(const engine::vec3& from, float goalY, float minGain, F&& each) const;
  // The box-free flight of `rise.vy` at 1 unit/s sideways down through
  // height y: fills in the rest of the rise; false when it never comes down.
  bool FreeFlight(const engine::vec3& from, float y, Rise& rise) const;
  // FreeFlight of `count` (at most 4) rises side by side; down[i] its answer.
  void FreeFlights(const engine::vec3& from, float y, Rise* rises, bool* down, int count) const;
  std::vector<Rise> Rises(const engine::vec3& from, float goalY, float minGain) const;
  std::vector<engine::vec3> Arcs(const engine::vec3& from, const engine::vec3& goal, float steepness,
                                 const std::vector<Rise>& rises, const CourtBox* volume, float spare) const;
  // The launches of `count` (at most 4) rises toward `goal`, each handed to
  // pass(launch), in order, unless it is out of reach, not clear of the
  // boxes, too flat, or (with a volume) rises into it or meets a rim on the
  // way through, turned by `spare` degrees either way too. False once pass
  // returned false (no more are judged).
  template <class F>
  bool ArcsFor(const engine::vec3& from, const engine::vec3& goal, float steepness, const Rise* const* rises,
               int count, const CourtBox* volume, float spare, F&& pass) const;
  // The judging of a launch within reach that (with a volume) first touches
  // it falling steeply: the flight's boxes, its steepness, the rims.
  bool ArcClear(const engine::vec3& from, const engine::vec3& goal, float steepness, const Rise& rise,
                const CourtBox* volume, float spare, const engine::vec3& launch) const;
  // The velocity (in the plane of play) where the flight first comes within
  // `room` of `box`; false when it does not within maxFlight.
  bool FirstTouch(const engine::vec3& from, const engine::vec3& velocity, const CourtBox& box, float room,
                  engine::vec2& velocityThere) const;
  // FirstTouch of the launches in the bit mask `lanes` (of 4) side by side.
  void FirstTouches(const engine::vec3& from, const engine::vec3* launches, int lanes, const CourtBox& box,
                    float room, bool* touched, engine::vec2* velocityThere) const;
  float Gap(const CourtBox& box, const engine::vec3& p) const;
  static engine::vec3 Point(const engine::vec3& p) { return p; }
  static engine::vec3 Point(const engine::vec2& p) { return engine::vec3(p, 0.f); }
  // Whether the flight stays clear of the boxes until it falls through the
  // floor of `volume` inside it: through the hoop and past its rims.
  bool DropsThrough(const engine::vec3& from, const engine::vec3& velocity, const CourtBox& volume) const;
  // CrossingDown; with `within`, the points inside it ask only the boxes
  // that can be near it; `seen` gets the span of the points passed. Unless
  // `askEveryBox` (CrossingDown, the plain answer), a box far from a point
  // is ruled out before Near.
  // With `then`, a flight that comes down through y at least `steepness`
  // times as fast downward as sideways flies on, and `then` gets where it
  // first comes down through then->y (reached false when it is barred or
  // never does); the answer for y is the same.
  struct Then {
    float y;
    float steepness;
    bool reached = false;
    engine::vec3 at{0.f};
  };
  // In the plane (P = vec2) z is not stepped and the outputs' z is 0: for
  // the callers that read x and y only; vec3 steps z too (CrossingDown).
  template <class P = engine::vec3>
  bool Fly(const engine::vec3& from, const engine::vec3& velocity, float y, engine::vec3& at,
           engine::vec3& velocityThere, bool keepClear, const Span* within, Span* seen,
           bool askEveryBox = false, Then* then = nullptr) const;

  ThrowModel model_;
  std::vector<CourtBox> boxes_;
};

}  // namespace Zandrel
