/*
 * Adds six component types to the global registry, each under its class name. The two balls are
 * added as their concrete classes, because the BallContact base they share has a protected
 * constructor and needs a threshold and a vibration flag.
 */
#include "game/player/PlayerComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/player/ArrowGenerator.h"
#include "game/player/CameraController.h"
#include "game/player/EnemyBallController.h"
#include "game/player/LockCamera.h"
#include "game/player/PlayerBallController.h"
#include "game/player/PlayerController.h"

namespace Zandrel {

void RegisterPlayerComponents() {
  auto& r = engine::ComponentRegistry::Global();
  r.Add<PlayerController>("PlayerController");
  r.Add<ArrowGenerator>("ArrowGenerator");
  r.Add<PlayerBallController>("PlayerBallController");
  r.Add<EnemyBallController>("EnemyBallController");
  r.Add<CameraController>("CameraController");
  r.Add<LockCamera>("LockCamera");
}

}  // namespace Zandrel
