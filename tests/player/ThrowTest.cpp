// The player's throw in the real game scene, driven by scripted touches
// through the Input service: grab, slow motion, aim, throw, recoil, and the
// knock-down by the opponent's ball.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Camera.h"
#include "game/player/ArrowGenerator.h"
#include "game/player/CameraController.h"
#include "tests/player/GameSceneFixture.h"

using namespace engine;
using namespace Zandrel;
using player_testing::GameScene;

namespace {

bool InHand(GameScene& g) {
  Transform* parent = g.ball->transform().parent();
  return g.player->isBallInHand && parent && parent->gameObject().name() == "BallHoldPos" && g.ballRb->isKinematic();
}

TEST(Throw, ATapPushesTheBallSidewaysWithNoUpwardPart) {
  GameScene g;
  std::vector<float> pushes;
  for (int i = 0; i < 4; ++i) {
    const vec3 at = g.BallPos();
    g.Down(at);
    ASSERT_TRUE(InHand(g));
    g.Up(at);
    // The frame of the release has run no physics step since the push.
    ASSERT_FALSE(g.player->isBallInHand);
    const vec3 impulse = g.BallImpulse();
    EXPECT_LE(std::abs(impulse.x), 5.0f + 1e-4f);
    EXPECT_EQ(impulse.y, 0.f);
    EXPECT_EQ(impulse.z, 0.f);
    pushes.push_back(impulse.x);
    EXPECT_EQ(g.world().time().timeScale, 1.0);
    g.StepRealSeconds(1.5);
  }
  EXPECT_NE(pushes[0], pushes[1]);  // random, not one fixed push
}

TEST(Throw, ADragOfFifteenUnitsGivesFiftyToTheBallAndOneHundredFiftyBack) {
  GameScene g;
  const vec3 start = g.BallPos();
  const vec3 drag(9, 12, 0);  // 15 long
  g.Down(start);
  g.Move(start + drag * 0.5f);
  g.Move(start + drag);
  g.Up(start + drag);
  ASSERT_FALSE(g.player->isBallInHand) << "still holding: the release was not seen";
  const vec3 impulse = g.BallImpulse();
  EXPECT_NEAR(glm::length(impulse), 50, 1e-3);
  EXPECT_NEAR(impulse.x / impulse.y, 0.75, 1e-4);  // along the drag
  const vec3 recoil = g.PlayerImpulse();
  EXPECT_NEAR(glm::length(recoil), 150, 1e-2);
  EXPECT_NEAR(glm::dot(glm::normalize(recoil), glm::normalize(drag)), -1, 1e-5);
  EXPECT_EQ(g.world().time().timeScale, 1.0);
  EXPECT_FALSE(g.player->GetComponent<Rigidbody>()->isKinematic());
  EXPECT_TRUE(g.ball->GetComponent<SphereCollider>()->enabled());
  EXPECT_TRUE(g.ball->GetComponent<TrailRenderer>()->enabled());
}

// A drag means what the finger did on the screen, while the camera follows
// the ball into the hand and beyond.
TEST(Throw, ADragToTheLeftThrowsLeftWithTheCameraFollowing) {
  GameScene g;
  auto* follow = Camera::main(g.world())->GetComponent<CameraController>();
  ASSERT_NE(follow, nullptr);
  follow->boundX = 0.25f;  // a narrow dead zone: the camera moves with the hand
  g.player->transform().SetPosition({4, 0, 0});  // far from its ball: a long slide
  g.StepRealSeconds(1);
  const vec2 down = g.Screen(g.BallPos());
  g.DownAt(down);
  const vec3 cameraAtDown = g.CameraPos();
  for (int px = 8; px <= 40; px += 8) g.MoveTo(down - vec2(px, 0));  // let go mid-slide
  ASSERT_GT(glm::distance(g.CameraPos(), cameraAtDown), 2.f) << "the camera did not follow";
  g.UpAt(down - vec2(40, 0));
  ASSERT_FALSE(g.player->isBallInHand);
  const vec3 impulse = g.BallImpulse();
  EXPECT_LT(impulse.x, 0);
  EXPECT_NEAR(impulse.y, 0, std::fabs(impulse.x) * 0.02f);  // flat, as the finger went
}

// Records when the thrower's body is touched by its own ball.
struct OwnBallWatch final : Component {
  std::string hitBy;
  void OnCollisionEnter(const Collision& c) override {
    if (c.gameObject && c.gameObject->CompareTag("PlayerBall")) hitBy = "PlayerBall";
  }
};

TEST(Throw, NoThrowDirectionTouchesTheThrower) {
  for (int degrees = 0; degrees < 360; degrees += 45) {
    GameScene g;
    auto& watch = g.player->gameObject().AddComponent<OwnBallWatch>();
    g.StepRealSeconds(0.5);
    const float a = glm::radians(static_cast<float>(degrees));
    const vec3 start = g.BallPos();
    g.Down(start);
    g.StepRealSeconds(0.3);  // the slide into the ball's place is over
    const vec3 drag = vec3(std::cos(a), std::sin(a), 0) * 6.f;
    g.Move(start + drag);
    g.Up(start + drag);
    ASSERT_FALSE(g.player->isBallInHand) << degrees;
    g.StepRealSeconds(0.4);
    EXPECT_EQ(watch.hitBy, "") << "a throw at " << degrees << " degrees struck its thrower";
  }
}

TEST(Throw, TouchDownSnatchesTheBallAndSlowsTime) {
  GameScene g;
  const vec3 lay = g.BallPos();
  const vec3 playerAt = g.player->transform().position();
  g.Down(lay + vec3(2, 3, 0));  // anywhere on the screen
  EXPECT_TRUE(InHand(g));
  EXPECT_EQ(g.world().time().timeScale, 0.05);
  EXPECT_NEAR(g.world().time().fixedDeltaTime, 0.001, 1e-12);
  EXPECT_FALSE(g.ball->GetComponent<SphereCollider>()->enabled());
  EXPECT_FALSE(g.ball->GetComponent<TrailRenderer>()->enabled());
  EXPECT_TRUE(g.player->GetComponent<Animator>()->IsInState("Grip"));
  // The character slides toward where the ball lay, for 0.2 real seconds.
  g.StepRealSeconds(0.4);
  const vec3 now = g.player->transform().position();
  EXPECT_GT(now.x, playerAt.x + 0.5f * (lay.x - playerAt.x));
  EXPECT_LE(now.x, lay.x + 1e-3f);
  EXPECT_EQ(g.BallPos(), g.player->ballHoldPos->transform().position());
}

TEST(Throw, ATouchWhileTheBallFliesTakesItBack) {
  GameScene g;
  const vec3 start = g.BallPos();
  g.Down(start);
  g.Move(start + vec3(3, 6, 0));
  g.Up(start + vec3(3, 6, 0));
  ASSERT_FALSE(g.player->isBallInHand);
  g.StepRealSeconds(0.25);
  ASSERT_GT(g.BallPos().y, start.y + 1) << "the ball should be in the air";
  g.Down(vec3(0, 2, 0));
  EXPECT_TRUE(InHand(g));
  EXPECT_EQ(g.world().time().timeScale, 0.05);
}

TEST(Throw, HoldingStillFiveRealSecondsRestoresTimeAndTheReleaseStillThrows) {
  GameScene g;
  const vec3 start = g.BallPos();
  g.Down(start);
  g.Move(start + vec3(0, 4, 0));
  g.StepRealSeconds(4.8);
  EXPECT_EQ(g.world().time().timeScale, 0.05) << "slow motion ended early";
  g.StepRealSeconds(0.3);
  EXPECT_EQ(g.world().time().timeScale, 1.0);
  EXPECT_NEAR(g.world().time().fixedDeltaTime, 0.02, 1e-12);
  EXPECT_TRUE(InHand(g));
  g.Up(start + vec3(0, 4, 0));
  EXPECT_FALSE(g.player->isBallInHand);
  EXPECT_NEAR(glm::length(g.BallImpulse()), 20, 1e-3);
  EXPECT_GT(g.BallImpulse().y, 19.99f);
}

TEST(Aim, TheArrowGrowsWithTheDragUpToMaxDragAndTurnsTowardIt) {
  GameScene g;
  auto* arrow = g.player->arrow->GetComponent<ArrowGenerator>();
  auto* arrowRenderer = g.player->arrow->GetComponent<MeshRenderer>();
  Transform* pivot = g.player->arrow->transform().parent();
  pivot->SetRotation(quat(1, 0, 0, 0));
  EXPECT_FALSE(arrowRenderer->enabled()) << "the arrow starts hidden";
  const vec3 start(-2, 3, 0);
  g.Down(start);
  g.Move(start + vec3(0, 3, 0));
  EXPECT_TRUE(arrowRenderer->enabled());
  EXPECT_NEAR(arrow->stemLength, 3, 1e-3);
  EXPECT_NEAR(g.player->arrowAngle(), 90, 1e-3);
  EXPECT_NEAR(g.player->arrowDir().y, 1, 1e-5);
  // One moved frame turns the pivot by the fraction arrowRotSpeed x the scaled frame time.
  const float turned = 2 * std::acos(std::min(1.f, std::abs(pivot->rotation().w))) * kRad2Deg;
  EXPECT_NEAR(turned, 90 * g.player->arrowRotSpeed * (1.0 / 60) * 0.05, 0.01);
  EXPECT_EQ(pivot->position().x, g.BallPos().x);
  g.Move(start + vec3(0, 14, 0));
  EXPECT_FLOAT_EQ(arrow->stemLength, 10);  // never past maxDrag
  EXPECT_NEAR(g.player->forceTowards().y, 14, 1e-3);  // the drag itself is not cut
  // Back onto the start point: no direction, turning toward 0 degrees.
  g.Move(start);
  EXPECT_EQ(g.player->arrowDir(), vec3(0.f));
  EXPECT_EQ(g.player->arrowAngle(), 0);
  g.Up(start);
  EXPECT_FALSE(arrowRenderer->enabled());
  EXPECT_EQ(arrow->stemLength, 0);
}

}  // namespace
