/*
 * Visits the contact settings that the opponent's ball inherits from BallContact, where the
 * collision response is implemented.
 */
#include "game/player/EnemyBallController.h"

#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"

namespace Zandrel {

void EnemyBallController::Fields(engine::FieldVisitor& v) {
  v("rb", rb);
  v("colEffect", colEffect);
  v("ballBounceMagnitude", ballBounceMagnitude);
}

}  // namespace Zandrel
