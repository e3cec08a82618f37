// The camera rig: stage order, extension callbacks, follow and aim, which
// object it drives, and when in the frame it runs.
#include <gtest/gtest.h>

#include <functional>

#include "engine/camera/CameraComponents.h"
#include "engine/camera/CameraExtension.h"
#include "engine/camera/CameraRig.h"
#include "engine/camera/VirtualCamera.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

struct Call {
  std::string who;
  CameraStage stage;
  vec3 raw;
  float dt;
};

class Recorder : public CameraExtension {
 public:
  std::string id;
  std::vector<Call>* calls = nullptr;
  unsigned only = kEveryStage;
  unsigned stages() const override { return only; }
  void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& state, float dt) override {
    calls->push_back({id, stage, state.rawPosition, dt});
  }
};

// Pins z after the body stage, as a side-on game keeps its camera's depth.
class PinZ : public CameraExtension {
 public:
  float z = -7;
  void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& state, float) override {
    if (stage == CameraStage::Body) state.rawPosition.z = z;
  }
};

struct Rig : ::testing::Test {
  TestWorld tw{0.02};
  SceneObject* target = nullptr;
  SceneObject* cam = nullptr;
  VirtualCamera* vcam = nullptr;
  void SetUp() override {
    tw->AddService(std::make_unique<CameraRig>());
    target = &tw->CreateObject("Ball");
    cam = &tw->CreateObject("Camera");
    vcam = &cam->AddComponent<VirtualCamera>();
    vcam->follow = target;
    vcam->followOffset = {0, 1, -10};
  }
  vec3 CamPos() const { return cam->transform().position(); }
  // An extension on the camera that notes its calls into `calls`.
  Recorder& Record(const char* id, std::vector<Call>& calls) {
    auto& r = cam->AddComponent<Recorder>();
    r.id = id;
    r.calls = &calls;
    return r;
  }
};

// An extension that names its stages is called after those alone, the
// others as before, still in component order.
TEST_F(Rig, ExtensionsAreCalledOnlyAfterTheStagesTheyName) {
  std::vector<Call> calls;
  auto& a = Record("a", calls);
  auto& b = Record("b", calls);
  auto& c = Record("c", calls);
  b.only = CameraExtension::StageBit(CameraStage::Body);
  c.only = CameraExtension::StageBit(CameraStage::Aim) | CameraExtension::StageBit(CameraStage::Finalize);
  tw.Step();
  const std::pair<const char*, CameraStage> want[] = {
      {"a", CameraStage::Body}, {"b", CameraStage::Body},  {"a", CameraStage::Aim},     {"c", CameraStage::Aim},
      {"a", CameraStage::Noise}, {"a", CameraStage::Finalize}, {"c", CameraStage::Finalize}};
  ASSERT_EQ(calls.size(), std::size(want));
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].who, want[i].first) << i;
    EXPECT_EQ(calls[i].stage, want[i].second) << i;
  }
  // Only the body-stage one left: no other stage calls anyone.
  tw->Destroy(a);
  tw->Destroy(c);
  tw.Step();
  calls.clear();
  tw.Step();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].who, "b");
  EXPECT_EQ(calls[0].stage, CameraStage::Body);
}

TEST_F(Rig, ExtensionsAreCalledAfterEveryStageInComponentOrder) {
  std::vector<Call> calls;
  Record("a", calls);
  Record("off", calls).SetEnabled(false);
  Record("b", calls);
  target->transform().SetPosition({3, 0, 0});
  tw->time().SetTimeScale(0.5);
  tw.Step();
  const CameraStage order[] = {CameraStage::Body, CameraStage::Aim, CameraStage::Noise, CameraStage::Finalize};
  ASSERT_EQ(calls.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].who, i % 2 ? "b" : "a");
    EXPECT_EQ(calls[i].stage, order[i / 2]) << CameraStageName(calls[i].stage);
    EXPECT_EQ(calls[i].raw, vec3(3, 1, -10));
    EXPECT_FLOAT_EQ(calls[i].dt, 0.01f);  // the frame's scaled time
  }
}

TEST_F(Rig, APinningExtensionLeavesTheOtherAxesToTheBody) {
  cam->AddComponent<PinZ>();
  for (vec3 p : {vec3(0, 0, 0), vec3(4, 2, 3), vec3(-6, 5, -1)}) {
    target->transform().SetPosition(p);
    tw.Step();
    EXPECT_EQ(CamPos(), vec3(p.x, p.y + 1, -7));
    EXPECT_EQ(vcam->State().rawPosition, CamPos());
  }
}

TEST_F(Rig, DampingClosesTheGapByItsTimeConstant) {
  vcam->damping = {0.5f, 0, 0.5f};
  tw.Step();  // the first frame snaps
  EXPECT_EQ(CamPos(), vec3(0, 1, -10));
  target->transform().SetPosition({2, 2, 2});
  tw.Step();
  const float k = 1 - std::exp(-0.02f / 0.5f);
  EXPECT_NEAR(CamPos().x, 2 * k, 1e-5);
  EXPECT_NEAR(CamPos().y, 3, 1e-6);  // no damping on y
  EXPECT_NEAR(CamPos().z, -10 + 2 * k, 1e-5);
  tw.StepSeconds(5);
  EXPECT_NEAR(glm::length(CamPos() - vec3(2, 3, -8)), 0, 1e-3);
  // A snap skips the damping once.
  target->transform().SetPosition({10, 0, 0});
  vcam->Snap();
  tw.Step();
  EXPECT_EQ(CamPos(), vec3(10, 1, -10));
}

TEST_F(Rig, WithoutTargetsTheCameraKeepsItsPoseAndNoiseDoesNotPileUp) {
  vcam->follow = nullptr;
  vcam->noiseAmplitude = {0.1f, 0.1f, 0};
  cam->transform().SetPosition({1, 2, -10});
  cam->transform().SetRotation(Euler(10, 0, 0));
  float maxOff = 0;
  for (int i = 0; i < 200; ++i) {
    tw.Step();
    maxOff = std::max(maxOff, glm::length(CamPos() - vec3(1, 2, -10)));
    EXPECT_EQ(vcam->State().rawPosition, vec3(1, 2, -10));
  }
  EXPECT_GT(maxOff, 0.02f);       // it shakes
  EXPECT_LE(maxOff, 0.1f * 1.42f);  // within its amplitude, not drifting
  EXPECT_NEAR(glm::angle(glm::inverse(Euler(10, 0, 0)) * cam->transform().rotation()), 0, 1e-5);
}

TEST_F(Rig, LookAtTurnsTheCameraTowardItsTarget) {
  auto& goal = tw->CreateObject("Goal");
  goal.transform().SetPosition({5, 1, 0});
  vcam->lookAt = &goal;
  tw.Step();
  const vec3 toGoal = glm::normalize(vec3(5, 1, 0) - CamPos());
  EXPECT_NEAR(glm::length(cam->transform().forward() - toGoal), 0, 1e-5);
  EXPECT_TRUE(vcam->State().hasLookAt);
}

TEST_F(Rig, TheResultGoesToTheDrivenObjectAndTheHighestPriorityWins) {
  auto& main = tw->CreateObject("Main Camera");
  vcam->drivenObject = &main;
  auto& other = tw->CreateObject("Other").AddComponent<VirtualCamera>();
  other.drivenObject = &main;
  other.followOffset = {0, 0, -3};
  other.follow = target;
  for (int p : {5, 20}) {
    other.priority = p;
    tw.Step();
    EXPECT_EQ(main.transform().position(), p > vcam->priority ? vec3(0, 0, -3) : vec3(0, 1, -10));
  }
  EXPECT_EQ(CamPos(), vec3(0, 0, 0));  // the virtual camera's own object stays put
  other.SetEnabled(false);
  tw.Step();
  EXPECT_EQ(main.transform().position(), vec3(0, 1, -10));
}

// Moves the target in LateUpdate, the follow camera's slot: the rig runs after it.
class LateMover : public Component {
 public:
  SceneObject* target = nullptr;
  void LateUpdate() override { target->transform().Translate({1, 0, 0}); }
};

TEST_F(Rig, RunsAfterLateUpdateInTheSameFrame) {
  tw->CreateObject("Mover").AddComponent<LateMover>().target = target;
  tw.Step(3);
  EXPECT_EQ(CamPos(), vec3(3, 1, -10));
}

// Slides the camera sideways in LateUpdate, as a dead-zone follow does.
class SideSlider : public Component {
 public:
  float x = 0;
  void LateUpdate() override {
    vec3 p = transform().position();
    p.x = x;
    transform().SetPosition(p);
  }
};

TEST_F(Rig, AComponentMovingTheCameraBeforeTheRigKeepsItsMove) {
  vcam->follow = nullptr;
  cam->transform().SetPosition({0, 3, -20});
  auto& slider = cam->AddComponent<SideSlider>();
  cam->AddComponent<PinZ>();
  for (float x : {2.f, 2.f, -4.f}) {
    slider.x = x;
    tw.Step();
    EXPECT_EQ(CamPos(), vec3(x, 3, -7));
  }
}

// A still camera is not written again (its transform's version stays), and
// anything that goes into its pose is seen: a move by someone else, even
// one the extension undoes, a changed extension, a target.
TEST_F(Rig, AStillCameraIsNotWrittenAgainAndAnyChangeIsWritten) {
  vcam->follow = nullptr;
  cam->transform().SetPosition({1, 3, -20});
  cam->transform().SetRotation(Euler(10, 20, 0));
  auto& pin = cam->AddComponent<PinZ>();
  const quat turned = cam->transform().rotation();
  tw.Step();
  EXPECT_EQ(CamPos(), vec3(1, 3, -7));
  const uint64_t settled = cam->transform().version();
  tw.Step(3);
  EXPECT_EQ(cam->transform().version(), settled);
  EXPECT_EQ(CamPos(), vec3(1, 3, -7));
  EXPECT_EQ(cam->transform().rotation(), turned);

  struct Case {
    const char* name;
    std::function<void()> change;
    vec3 expected;
  };
  const Case cases[] = {
      {"moved where the pin puts it back", [&] { cam->transform().SetPosition({1, 3, -50}); }, {1, 3, -7}},
      {"moved", [&] { cam->transform().SetPosition({2, 3, -7}); }, {2, 3, -7}},
      {"the extension changed", [&] { pin.z = -9; }, {2, 3, -9}},
      {"a target to follow", [&] { vcam->follow = target; }, {0, 1, -9}},
      {"the target moved", [&] { target->transform().SetPosition({4, 0, 0}); }, {4, 1, -9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    tw.Step();
    EXPECT_EQ(CamPos(), c.expected);
    const uint64_t written = cam->transform().version();
    tw.Step(2);
    EXPECT_EQ(CamPos(), c.expected);
    EXPECT_EQ(cam->transform().version(), written);
  }
}

TEST(RigInstall, CamerasEnabledBeforeTheRigAreFound) {
  TestWorld tw;
  RegisterCameraComponents();
  auto& cam = tw->CreateObject("Camera");
  auto& vcam = cam.AddComponent<VirtualCamera>();
  auto& ball = tw->CreateObject("Ball");
  ball.transform().SetPosition({1, 0, 0});
  vcam.follow = &ball;
  tw.Step();
  EXPECT_EQ(cam.transform().position(), vec3(0, 0, 0));  // no rig, no motion
  tw->AddService(std::make_unique<CameraRig>());
  tw.Step();
  EXPECT_EQ(cam.transform().position(), vec3(1, 0, -10));
}

}  // namespace
