// The player's ground probe and the slow-motion timers that are never
// cancelled, in the real game scene.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "tests/player/GameSceneFixture.h"

using namespace engine;
using namespace Zandrel;
using player_testing::GameScene;

namespace {

TEST(GroundProbe, LeavingTheGroundSignalsFallAndLandingSignalsGround) {
  GameScene g;
  auto* animator = g.player->GetComponent<Animator>();
  g.Step(10);
  EXPECT_FALSE(g.player->isFalling);
  g.player->transform().SetPosition(g.player->transform().position() + vec3(0, 4, 0));  // lifted into the air
  g.Step(2);
  EXPECT_TRUE(g.player->isFalling);
  EXPECT_FALSE(animator->IsTriggerSet("Ground"));
  int frames = 0;
  while (g.player->isFalling && frames++ < 240) g.Step();
  EXPECT_FALSE(g.player->isFalling) << "never landed";
  EXPECT_TRUE(animator->IsTriggerSet("Ground") || animator->CurrentStateName() == "Ground");
}

TEST(SlowMotion, AnEarlierTouchsTimerAlsoEndsALaterSlowMotion) {
  GameScene g;
  g.Down(g.BallPos());
  g.StepRealSeconds(3);
  g.Up(g.BallPos());  // normal time again; the first timer still runs
  EXPECT_DOUBLE_EQ(g.world().time().timeScale, 1.0);
  g.StepRealSeconds(1);
  g.Down(g.BallPos());  // a second slow motion, 4 s after the first touch
  EXPECT_DOUBLE_EQ(g.world().time().timeScale, 0.05);
  g.StepRealSeconds(1.2);  // the first touch's 5 s are up
  EXPECT_DOUBLE_EQ(g.world().time().timeScale, 1.0);
  EXPECT_TRUE(g.player->isBallInHand);
}

}  // namespace
