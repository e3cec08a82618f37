// The opponent's ball knocking the player down, in the real game scene.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/GameTrace.h"
#include "game/audio/SoundManager.h"
#include "game/player/ArrowGenerator.h"
#include "tests/player/GameSceneFixture.h"

using namespace engine;
using namespace Zandrel;
using player_testing::GameScene;
using player_testing::Struck;

namespace {

TEST(Hit, TheOpponentsBallStunsByItsSpeed) {
  struct Case {
    const char* ball;
    float speed;
    const char* state;  // the animator's state after the hit; null: no hit
    double minStun, maxStun;
  };
  const Case cases[] = {
      {"EnemyBall", 9.99f, nullptr, 0, 0},      {"EnemyBall", 10, "Hit", 2, 4},
      {"EnemyBall", 20, "Hit", 2, 4},           {"EnemyBall", 20.01f, "HeavyHit", 5, 8},
      {"PlayerBall", 30, nullptr, 0, 0},  // only the opponent's ball hits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ball) + " at " + std::to_string(c.speed));
    GameScene g;
    auto* animator = g.player->GetComponent<Animator>();
    AudioSource* hitSound = SoundManager::Instance()->playerHitSound.get();
    const double t0 = g.now();
    g.player->OnCollisionEnter(Struck(*g.world().FindByName(c.ball), c.speed));
    g.Step();
    if (!c.state) {
      EXPECT_FALSE(g.player->isOnHit);
      EXPECT_FALSE(hitSound->isPlaying());
      EXPECT_EQ(animator->CurrentStateName(), "Idle");
      continue;
    }
    EXPECT_TRUE(g.player->isOnHit);
    EXPECT_EQ(animator->CurrentStateName(), c.state);
    EXPECT_TRUE(hitSound->isPlaying());
    EXPECT_TRUE(g.player->stunnedEffect->isEmitting());
    // A second hit while stunned is ignored: it neither restarts nor stacks.
    g.player->OnCollisionEnter(Struck(*g.world().FindByName(c.ball), 25));
    while (g.player->isOnHit && g.now() - t0 < c.maxStun + 1) g.Step();
    const double stun = g.now() - t0;
    EXPECT_GE(stun, c.minStun - 1e-6);
    EXPECT_LE(stun, c.maxStun + 2.0 / 60);
    EXPECT_FALSE(g.player->stunnedEffect->isEmitting());
    EXPECT_TRUE(animator->IsInState("Idle") || animator->IsInState("Ground")) << animator->CurrentStateName();
  }
}

TEST(Hit, AHitWhileAimingDropsTheBallAndTheFingerIsIgnoredUntilTheStunEnds) {
  GameScene g;
  const vec3 start = g.BallPos();
  g.Down(start);
  g.Move(start + vec3(2, 2, 0));
  g.StepRealSeconds(0.3);  // the slide is over
  ASSERT_TRUE(g.player->isBallInHand);
  ASSERT_EQ(g.world().time().timeScale, 0.05);

  // A real throw of the opponent's ball at the character's chest, 15 units a second.
  SceneObject* theirs = g.world().FindByName("EnemyBall");
  const vec3 chest = g.player->transform().position() + vec3(0, 0.9f, 0);
  theirs->transform().SetPosition(chest + vec3(1.2f, 0, 0));
  theirs->GetComponent<Rigidbody>()->SetVelocity({-15, 0, 0});
  const double t0 = g.now();
  while (!g.player->isOnHit && g.now() - t0 < 3) g.Step();
  ASSERT_TRUE(g.player->isOnHit) << "the ball never struck";

  EXPECT_FALSE(g.player->isBallInHand);
  EXPECT_EQ(g.ball->transform().parent(), nullptr);
  EXPECT_FALSE(g.ballRb->isKinematic());
  EXPECT_LT(std::abs(g.ballRb->velocity().x), 0.05f) << "the dropped ball got a push";
  EXPECT_EQ(g.world().time().timeScale, 1.0);
  EXPECT_FALSE(g.player->arrow->GetComponent<MeshRenderer>()->enabled());

  // The finger goes on moving, lifts and presses again: all ignored.
  g.Move(start + vec3(5, 5, 0));
  g.Up(start + vec3(5, 5, 0));
  g.Down(g.BallPos());
  g.Step(3);
  EXPECT_FALSE(g.player->isBallInHand);
  EXPECT_EQ(g.player->arrow->GetComponent<ArrowGenerator>()->stemLength, 0);
  EXPECT_EQ(g.world().time().timeScale, 1.0);

  while (g.player->isOnHit && g.now() - t0 < 5) g.Step();
  ASSERT_FALSE(g.player->isOnHit);
  // Lifting the finger held through the stun only restores normal time.
  GameTrace::SetEnabled(true);
  testing::internal::CaptureStdout();
  g.Up(g.BallPos());
  const std::string trace = testing::internal::GetCapturedStdout();
  GameTrace::SetEnabled(false);
  EXPECT_NE(trace.find("touch ended"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("throw"), std::string::npos) << trace;
  EXPECT_FALSE(g.player->isBallInHand);
  EXPECT_EQ(g.world().time().timeScale, 1.0);
  // The next touch takes the ball again.
  g.Down(g.BallPos());
  EXPECT_TRUE(g.player->isBallInHand);
}

}  // namespace
