/*
 * Moves the camera just far enough to put the ball back on the zone's edge: with boundX 3, camera
 * x 0 and ball x 5, it goes to x 2.
 */
#include "game/player/CameraController.h"

using namespace engine;

namespace Zandrel {

void CameraController::LateUpdate() {
  if (!ball) return;
  const float ballX = ball->transform().position().x;
  vec3 p = transform().position();
  const float d = ballX - p.x;
  if (d <= boundX && d >= -boundX) return;
  p.x = p.x < ballX ? ballX - boundX : ballX + boundX;
  transform().SetPosition(p);
}

}  // namespace Zandrel
