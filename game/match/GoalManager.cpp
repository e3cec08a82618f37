/*
 * Scores a passage through the goal from two readings of the ball's velocity, one on entering the
 * trigger and one on leaving it. The points of both are added, with 2 more if the thrower stood
 * higher than the goal at entry, and 4 or more make a goal. From below, the ball must therefore
 * fall steeply both times (2 + 2); from above, two shallow readings do (1 + 2 + 1).
 */
#include "game/match/GoalManager.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/SoundManager.h"
#include "game/match/GameManager.h"

using namespace engine;

namespace Zandrel {

namespace {
// A collider without a body counts as standing still, which earns no points.
vec3 VelocityOf(Collider& c) {
  auto* rb = c.gameObject().GetComponent<Rigidbody>();
  return rb ? rb->velocity() : vec3(0.f);
}
// Strictly steeper than 45 degrees; equal speeds count as shallow.
bool Steep(const vec3& v) { return std::abs(v.y) > std::abs(v.x); }
// Points for a falling ball: 2 when steep, 1 when shallow, none when rising.
int FallPoints(const vec3& v) { return v.y < 0 ? (Steep(v) ? 2 : 1) : 0; }
}  // namespace

void GoalManager::Fields(FieldVisitor& v) {
  v("playerGoalChances", playerGoalChances);
  v("enemyGoalChances", enemyGoalChances);
}

void GoalManager::Start() { gameManager = GameManager::Instance(); }

bool GoalManager::ThrowerAbove(const Ref<SceneObject>& thrower) const {
  return thrower && thrower->transform().position().y > transform().position().y;
}

void GoalManager::OnTriggerEnter(Collider& other) {
  if (!gameManager) return;
  const vec3 v = VelocityOf(other);
  if (other.gameObject().CompareTag("PlayerBall")) {
    playerGoalChances = FallPoints(v);
    if (ThrowerAbove(gameManager->player)) playerGoalChances += 2;
  }
  // Unlike the player's ball, an enemy ball that enters rising gets no bonus for height, so the 2
  // points a steep exit can add are not enough.
  if (other.gameObject().CompareTag("EnemyBall") && v.y < 0) {
    enemyGoalChances = FallPoints(v);
    if (ThrowerAbove(gameManager->enemy)) enemyGoalChances += 2;
  }
}

void GoalManager::OnTriggerExit(Collider& other) {
  if (!gameManager) return;
  // A ball snatched into a hand while inside leaves with its collider off:
  // that is no passage through the goal, and its count is over with it.
  if (!other.isActiveAndEnabled()) {
    if (other.gameObject().CompareTag("PlayerBall")) playerGoalChances = 0;
    if (other.gameObject().CompareTag("EnemyBall")) enemyGoalChances = 0;
    return;
  }
  const vec3 v = VelocityOf(other);
  if (other.gameObject().CompareTag("PlayerBall")) {
    playerGoalChances += FallPoints(v);
    if (playerGoalChances >= 4) {
      if (auto* sm = SoundManager::Instance(); sm && sm->goalSound) sm->goalSound->Play();
      gameManager->Vibrate();
      gameManager->UpdatePlayerScore();
    }
    // The count ends with each exit, goal or not, so nothing carries over to the next passage.
    playerGoalChances = 0;
  }
  if (other.gameObject().CompareTag("EnemyBall")) {
    enemyGoalChances += FallPoints(v);
    if (enemyGoalChances >= 4) gameManager->UpdateEnemyScore();
    enemyGoalChances = 0;
  }
}

}  // namespace Zandrel
