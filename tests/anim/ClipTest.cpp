// Sampling clips at known times, and the pose an animator writes from them.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// One bone turning about x from 0 to 90 degrees over 0..1 and back by 2,
// and moving up 2 units over 0..2.
std::shared_ptr<const AnimatorController> Clip(bool loop, const char* interpolation) {
  // Each key is time, x, y, z, with rotations in degrees. The rotation has a key at 1 and the
  // position has none, so the two tracks have different segments at the same time.
  Json j = Json::parse(R"({"clips": {"C": {"length": 2, "bones": {"Bone": {
      "rotation": [[0, 0, 0, 0], [1, 90, 0, 0], [2, 0, 0, 0]],
      "position": [[0, 0, 0, 0], [2, 0, 2, 0]]}}}},
    "states": [{"name": "S", "clip": "C"}]})");
  // Set on the parsed JSON before loading, so one text serves looped, held, linear and smooth
  // clips.
  j["clips"]["C"]["loop"] = loop;
  j["clips"]["C"]["interpolation"] = interpolation;
  return AnimatorControllerLoader::FromJson(j, "C", "C.json");
}

struct SampleCase {
  bool loop;
  const char* interpolation;
  float time;
  float angleX;
  float y;
};

TEST(AnimationClipSampling, KnownTimes) {
  // In the smooth case at 0.25 the rotation is a quarter through its 0..1 segment, giving 0.15625
  // of 90 degrees, while the position is an eighth through 0..2, giving 0.04296875 of 2 units.
  const SampleCase cases[] = {
      {false, "linear", 0, 0, 0},
      {false, "linear", 0.25f, 22.5f, 0.25f},
      {false, "linear", 1, 90, 1},
      {false, "linear", 1.5f, 45, 1.5f},
      {false, "linear", 5, 0, 2},         // held at the end
      {false, "linear", -1, 0, 0},        // held at the start
      // Eased: 3u^2 - 2u^3 of the segment's fraction u.
      {false, "smooth", 0.25f, 90 * 0.15625f, 2 * 0.04296875f},
      {false, "smooth", 0.5f, 45, 2 * 0.15625f},
      {true, "linear", 2.25f, 22.5f, 0.25f},  // wrapped
      {true, "linear", 4.5f, 45, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.interpolation) + (c.loop ? " loop t=" : " t=") + std::to_string(c.time));
    auto controller = Clip(c.loop, c.interpolation);
    const AnimationClip& clip = controller->clips.at(0);
    // One slot per bone of the clip, which has a single bone.
    std::vector<quat> r(1, quat(1, 0, 0, 0));
    std::vector<vec3> p(1, vec3(0.f));
    clip.Sample(clip.LocalTime(c.time), r, p);
    const quat expected = Euler(c.angleX, 0, 0);
    // The rotation left over between the expected and the sampled one, in radians; its angle is 0
    // when they agree.
    EXPECT_NEAR(glm::angle(glm::inverse(expected) * r[0]), 0, 1e-4) << EulerAngles(r[0]).x;
    EXPECT_NEAR(p[0].y, c.y, 1e-5);
    EXPECT_EQ(p[0].x, 0);
  }
}

TEST(AnimationClipSampling, ClipsTurnFromTheRestPoseInTheParentsFrame) {
  TestWorld tw(0.5);
  auto& character = tw->CreateObject("Character");
  auto& bone = tw->CreateObject("Bone", &character.transform());
  // The rest turn is about another axis than the clip's, so that the order of multiplication
  // shows: the clip's turn goes on the left, and swapping the two would give a different pose.
  const quat rest = Euler(0, 90, 0);
  bone.transform().SetLocalRotation(rest);
  bone.transform().SetLocalPosition({1, 1, 0});
  auto& a = character.AddComponent<Animator>();
  a.SetController(Clip(false, "linear"));
  tw.Step(2);  // one second: 90 degrees about x, half way up
  const quat expected = Euler(90, 0, 0) * rest;
  EXPECT_NEAR(glm::angle(glm::inverse(expected) * bone.transform().localRotation()), 0, 1e-4);
  // The clip's offset is added to the rest position: (1, 1, 0) plus (0, 1, 0) at one second.
  EXPECT_NEAR(glm::length(bone.transform().localPosition() - vec3(1, 2, 0)), 0, 1e-5);
  // The exposed pose is what was written.
  const int i = a.FindBone("Bone");
  ASSERT_EQ(i, 0);
  EXPECT_EQ(a.BoneTransform(i), &bone.transform());
  EXPECT_EQ(a.BoneLocalRotation(i), bone.transform().localRotation());
  EXPECT_EQ(a.BoneLocalPosition(i), bone.transform().localPosition());
}

TEST(AnimationClipSampling, WithoutWritingThePoseIsOnlyExposed) {
  TestWorld tw(0.5);
  auto& character = tw->CreateObject("Character");
  auto& bone = tw->CreateObject("Bone", &character.transform());
  auto& a = character.AddComponent<Animator>();
  a.writeTransforms = false;
  a.SetController(Clip(false, "linear"));
  // Read after the controller is set, so that only a write during the steps can change it.
  const uint64_t version = bone.transform().version();
  tw.Step(2);
  EXPECT_EQ(bone.transform().version(), version);
  // The pose is still computed, one second in, and can be read from the animator although the bone
  // was left alone.
  EXPECT_NEAR(EulerAngles(a.BoneLocalRotation(0)).x, 90, 1e-3);
}

}  // namespace
