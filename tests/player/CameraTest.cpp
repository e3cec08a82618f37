// The follow camera's dead zone and the axis lock on the camera rig.
#include <gtest/gtest.h>

#include "engine/camera/CameraRig.h"
#include "engine/camera/VirtualCamera.h"
#include "game/player/CameraController.h"
#include "game/player/LockCamera.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using namespace Zandrel;

namespace {

TEST(FollowCamera, SlidesSidewaysOnlyWhenTheBallLeavesTheDeadZone) {
  struct Case {
    float ballX, cameraX;
  };
  // The camera moves just far enough to bring the ball back to the edge of the zone: a ball at 5
  // with a half-width of 3 puts it at 5 - 3 = 2, and -10 gives -10 + 3 = -7. Exactly 3 or -3 still
  // counts as inside.
  const Case cases[] = {{5, 2}, {-3, 0}, {3, 0}, {-3.5f, -0.5f}, {3.25f, 0.25f}, {0, 0}, {-10, -7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ballX);
    // A new world for each case, so the camera starts from x = 0 and no earlier slide carries
    // over.
    testing_support::TestWorld tw;
    SceneObject& ball = tw->CreateObject("Ball");
    ball.transform().SetPosition({c.ballX, 9, 0});
    SceneObject& cam = tw->CreateObject("Camera");
    cam.transform().SetPosition({0, 7, -24});
    auto& follow = cam.AddComponent<CameraController>();
    follow.ball = &ball;
    EXPECT_EQ(follow.boundX, 3);
    tw.Step();
    // The ball sits at y = 9, yet the camera's height and depth must stay as placed.
    EXPECT_EQ(cam.transform().position(), vec3(c.cameraX, 7, -24));
  }
}

TEST(LockCamera, PinsTheChosenAxesOfTheBodyStageOnly) {
  struct Case {
    bool x, y, z;
    vec3 expected;  // the rig alone puts the camera at (4, 6, -5)
  };
  const Case cases[] = {{false, false, false, {4, 6, -5}}, {false, false, true, {4, 6, -24}},
                        {true, true, false, {-1, 2.5f, -5}}, {true, true, true, {-1, 2.5f, -24}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << c.y << c.z);
    testing_support::TestWorld tw;
    tw->AddService(std::make_unique<CameraRig>());
    SceneObject& target = tw->CreateObject("Target");
    target.transform().SetPosition({3, 4, 5});
    SceneObject& cam = tw->CreateObject("Camera");
    auto& vcam = cam.AddComponent<VirtualCamera>();
    vcam.follow = &target;
    // Unlocked axes show target plus offset: (3, 4, 5) + (1, 2, -10) = (4, 6, -5).
    vcam.followOffset = {1, 2, -10};
    auto& lock = cam.AddComponent<LockCamera>();
    EXPECT_EQ(lock.m_XPosition, 10);
    lock.lockX = c.x;
    // The pin values are set whatever the flags say, so the unlocked cases also prove that a value
    // without its flag is ignored.
    lock.m_XPosition = -1;
    lock.lockY = c.y;
    lock.m_YPosition = 2.5f;
    lock.lockZ = c.z;
    lock.m_ZPosition = -24;
    tw.Step();
    EXPECT_EQ(cam.transform().position(), c.expected);
    // Every frame, wherever the target goes.
    target.transform().SetPosition({-7, 1, 2});
    tw.Step();
    // The unlocked axes follow the moved target: (-7, 1, 2) + (1, 2, -10) = (-6, 3, -8).
    EXPECT_EQ(cam.transform().position(), vec3(c.x ? -1 : -6, c.y ? 2.5f : 3, c.z ? -24 : -8));
  }
}

TEST(LockCamera, LaterStagesStillApplyOnTopOfThePinnedPosition) {
  testing_support::TestWorld tw;
  tw->AddService(std::make_unique<CameraRig>());
  SceneObject& cam = tw->CreateObject("Camera");
  cam.transform().SetPosition({2, 7, -24});
  auto& vcam = cam.AddComponent<VirtualCamera>();
  vcam.noiseAmplitude = {0, 0, 0.5f};
  auto& lock = cam.AddComponent<LockCamera>();
  lock.lockZ = true;
  lock.m_ZPosition = -30;
  tw.Step(5);
  EXPECT_EQ(vcam.State().rawPosition, vec3(2, 7, -30));
  // Without a nonzero correction the next check would hold even if the noise were lost.
  EXPECT_NE(vcam.State().positionCorrection.z, 0.f);
  EXPECT_EQ(cam.transform().position().z, -30 + vcam.State().positionCorrection.z);
}

}  // namespace
