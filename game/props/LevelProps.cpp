/*
 * Moves level pieces by writing their transforms each frame. Swings compute position directly from
 * the game time, so they gather no drift, while spins add rate times frame time to a stored angle.
 * Both take their starting values from the transform in Start, which must run before Update.
 */
#include "game/props/LevelProps.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

using namespace engine;

namespace Zandrel {

namespace {
// Maps the sine from -1..1 to 0..1: at tau 0 it gives 0.5, the middle of the range, whatever the
// speed.
float SwingFraction(float speed, double tau) {
  return std::clamp(static_cast<float>((std::sin(static_cast<double>(speed) * tau) + 1.0) * 0.5), 0.f, 1.f);
}
}  // namespace

void ObjectMovementController::Fields(FieldVisitor& v) {
  v("xRange", xRange);
  v("yRange", yRange);
  v("xSpeed", xSpeed);
  v("ySpeed", ySpeed);
}

void ObjectMovementController::Start() {
  const vec3 p = transform().position();
  pos1 = vec3(xRange.x, p.y, p.z);
  pos2 = vec3(xRange.y, p.y, p.z);
  pos3 = vec3(p.x, yRange.x, p.z);
  pos4 = vec3(p.x, yRange.y, p.z);
}

// The ends hold the first-frame values of the other axes, so an active swing overrides later moves
// on those too.
vec3 ObjectMovementController::PositionAt(double tau, const vec3& current) const {
  vec3 p = current;
  if (xSpeed != 0) p = pos1 + (pos2 - pos1) * SwingFraction(xSpeed, tau);
  // The vertical swing, when on, replaces the horizontal one (at the first-frame x).
  if (ySpeed != 0) p = pos3 + (pos4 - pos3) * SwingFraction(ySpeed, tau);
  return p;
}

void ObjectMovementController::Update() {
  if (xSpeed == 0 && ySpeed == 0) return;
  transform().SetPosition(PositionAt(world().time().time, transform().position()));
}

void SpinBase::Fields(FieldVisitor& v) { v("angle", angle); }

void SpinBase::Start() { angle = transform().eulerAngles(); }

void SpinBase::Update() {
  // At 100 degrees per second, a 0.02 s frame adds 2 degrees.
  angle[axis_] += rate_ * static_cast<float>(world().time().deltaTime);
  transform().SetEulerAngles(angle);
}

void RegisterPropComponents() {
  auto& r = ComponentRegistry::Global();
  r.Add<ObjectMovementController>("ObjectMovementController");
  r.Add<Rotate>("Rotate");
  r.Add<RotateIndicator>("RotateIndicator");
  r.Add<ScoreMultiplier>("ScoreMultiplier");
}

}  // namespace Zandrel
