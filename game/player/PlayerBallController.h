#pragma once
// The player's ball: a bounce sound from 1 unit per second, with a
// vibration, and wall bursts.
#include "game/player/BallContact.h"

namespace Zandrel {

class PlayerBallController : public BallContact {
 public:
  PlayerBallController() : BallContact(1, true) {}
  void Fields(engine::FieldVisitor& v) override;
};

}  // namespace Zandrel
