#pragma once
// The opponent's ball: a bounce sound from 3 units per second, no
// vibration, and wall bursts.
#include "game/player/BallContact.h"

namespace Zandrel {

class EnemyBallController : public BallContact {
 public:
  EnemyBallController() : BallContact(3, false) {}
  void Fields(engine::FieldVisitor& v) override;
};

}  // namespace Zandrel
