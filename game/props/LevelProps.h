#pragma once
// Motion of level pieces, independent of the match: swings and spins that set
// the transform every frame on the scaled clock, so they slow down with the
// aiming slow motion like everything else in the game.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Zandrel {

// Swings its object between two world x positions and/or two world y
// positions on a sine of the shared game clock, so props with the same speed
// stay in step whenever they were placed.
class ObjectMovementController : public engine::Component {
 public:
  engine::vec2 xRange{0.f};
  engine::vec2 yRange{0.f};
  engine::vec3 pos1{0.f}, pos2{0.f}, pos3{0.f}, pos4{0.f};
  float xSpeed = 1;
  float ySpeed = 0;

  void Start() override;
  void Update() override;
  void Fields(engine::FieldVisitor& v) override;

  // Where the swing puts the object at game time tau, given the first-frame
  // ends (both speeds 0: nullopt-like, the position is left alone).
  engine::vec3 PositionAt(double tau, const engine::vec3& current) const;
};

// Spins about one world Euler axis at a fixed rate; the angle keeps growing
// (no wrap) so the pose is a pure function of the time spun.
class SpinBase : public engine::Component {
 public:
  engine::vec3 angle{0.f};

  void Start() override;
  void Update() override;
  void Fields(engine::FieldVisitor& v) override;

 protected:
  SpinBase(int axis, float degreesPerSecond) : axis_(axis), rate_(degreesPerSecond) {}

 private:
  int axis_;
  float rate_;
};

class Rotate : public SpinBase {
 public:
  Rotate() : SpinBase(1, 100.f) {}
};

class RotateIndicator : public SpinBase {
 public:
  RotateIndicator() : SpinBase(2, -100.f) {}
};

// A marker with no fields and no behaviour.
class ScoreMultiplier : public engine::Component {};

void RegisterPropComponents();

}  // namespace Zandrel
