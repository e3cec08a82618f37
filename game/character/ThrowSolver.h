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
  // lowest arc first.
  std::vector<engine::vec3> GoalThrows(const engine::vec3& from, const engine::vec3& goal, float steepness = 1.3f) const;
  // The flattest throw at nearly full power whose path passes through
  // `target`; false when no angle reaches it.
  bool DirectThrow(const engine::vec3& from, const engine::vec3& target, engine::vec3& velocity) const;

  // The drag (world units, before the length limit) that launches `velocity`.
  engine::vec3 DragFor(const engine::vec3& velocity) const { return velocity * (model_.mass / model_.hitPower); }

  // Where the flight from `from` at `velocity` first comes down through
  // height y; false when it never does within maxFlight or, with
  // `keepClear`, when it comes too near a box before that.
  bool CrossingDown(const engine::vec3& from, const engine::vec3& velocity, float y, engine::vec3& at,
                    engine::vec3& velocityThere, bool keepClear = false) const;
  bool Clear(const engine::vec3& p) const;
  bool Near(const CourtBox& box, const engine::vec3& p) const;

  // The solid boxes of a placed level (its box colliders that are not
  // triggers), in the plane of play.
  static std::vector<CourtBox> BoxesOf(engine::SceneObject& level);

 private:
  ThrowModel model_;
  std::vector<CourtBox> boxes_;
};

}  // namespace Zandrel
