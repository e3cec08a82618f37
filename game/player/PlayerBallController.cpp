/*
 * Visits the three contact fields that the player's ball inherits from BallContact, where the
 * collision response is implemented.
 */
#include "game/player/PlayerBallController.h"

#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"

namespace Zandrel {

void PlayerBallController::Fields(engine::FieldVisitor& v) {
  v("ballBounceMagnitude", ballBounceMagnitude);
  v("colEffect", colEffect);
  v("rb", rb);
}

}  // namespace Zandrel
