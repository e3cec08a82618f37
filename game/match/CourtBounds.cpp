/*
 * Compares the four actors the GameManager holds with a rectangle once per late update and sends a
 * stray one back to the start position stored there. Those positions are recorded by GameManager
 * after it places a level, so this code keeps no copy of its own. While there is no GameManager
 * instance nothing is checked.
 */
#include "game/match/CourtBounds.h"

#include <cmath>
#include <utility>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TrailRenderer.h"
#include "game/GameTrace.h"
#include "game/match/GameManager.h"

using namespace engine;

namespace Zandrel {

void CourtBounds::Fields(FieldVisitor& v) {
  v("maxX", maxX);
  v("minY", minY);
  v("maxY", maxY);
}

// The edges count as inside and z is not looked at. A position that is not a number fails the
// comparisons, so such an actor is put back too.
bool CourtBounds::Inside(const vec3& p) const { return std::abs(p.x) <= maxX && p.y >= minY && p.y <= maxY; }

void CourtBounds::LateUpdate() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  // One short loop over the four actors rather than four copies of it: the
  // code is what this frame waits for.
  alignas(64) static constexpr std::pair<Ref<SceneObject> GameManager::*, vec3 GameManager::*> kActors[] = {
      {&GameManager::player, &GameManager::playerPos},
      {&GameManager::playerBall, &GameManager::playerBallPos},
      {&GameManager::enemy, &GameManager::enemyPos},
      {&GameManager::enemyBall, &GameManager::enemyBallPos}};
#pragma GCC unroll 1
  for (const auto& [actor, start] : kActors) {
    SceneObject* a = (gm->*actor).get();
    if (a && !Inside(a->transform().position())) [[unlikely]]
      PutBack(*a, gm->*start);
  }
}

void CourtBounds::PutBack(SceneObject& actor, const vec3& start) {
  Log::Warning(actor.name() + " left the court; put back at its start");
  GameTrace::Event(world(), actor.name() + " off the court");
  if (auto* rb = actor.GetComponent<Rigidbody>()) {
    // Without this the actor would carry its old speed on from the start position.
    rb->SetVelocity(vec3(0.f));
    rb->SetAngularVelocity(vec3(0.f));
  }
  actor.transform().SetPosition(start);
  if (auto* trail = actor.GetComponent<TrailRenderer>()) trail->Clear();
}

}  // namespace Zandrel
