#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::Camera;
using engine::vec2;
using engine::vec3;

struct CameraCase {
  const char* name;
  vec3 position;
  vec3 euler;
  float fov;
  int width, height;
};

class CameraRoundTrip : public ::testing::TestWithParam<CameraCase> {};

// Screen -> world -> screen returns the same pixel and depth, for straight,
// tilted and turned cameras and for portrait and landscape screens.
TEST_P(CameraRoundTrip, ScreenWorldScreen) {
  const CameraCase& c = GetParam();
  testing_support::TestWorld tw;
  auto& r = engine::InstallRendering(tw.world(), true);
  r.SetScreenSize(c.width, c.height);
  auto& o = tw->CreateObject("Cam");
  o.transform().SetPosition(c.position);
  o.transform().SetEulerAngles(c.euler);
  auto& cam = o.AddComponent<Camera>();
  cam.fieldOfView = c.fov;
  for (vec3 s : {vec3(0, 0, 1), vec3(c.width * 0.25f, c.height * 0.8f, 7.5f), vec3(c.width, c.height, 30),
                 vec3(c.width * 0.5f, c.height * 0.5f, 10)}) {
    const vec3 w = cam.ScreenToWorldPoint(s);
    const vec3 back = cam.WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, s.x, 1e-2f) << c.name;
    EXPECT_NEAR(back.y, s.y, 1e-2f) << c.name;
    EXPECT_NEAR(back.z, s.z, 1e-3f) << c.name;
  }
  // The plane z = 0: the hit lies on the plane and projects back to the pixel.
  for (vec2 s : {vec2(10, 20), vec2(c.width * 0.5f, c.height * 0.3f), vec2(c.width - 1, c.height - 1)}) {
    vec3 hit;
    ASSERT_TRUE(cam.ScreenToPlaneZ(s, 0, hit)) << c.name;
    EXPECT_FLOAT_EQ(hit.z, 0);
    const vec3 back = cam.WorldToScreenPoint(hit);
    EXPECT_NEAR(back.x, s.x, 1e-2f) << c.name;
    EXPECT_NEAR(back.y, s.y, 1e-2f) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraRoundTrip,
                         ::testing::Values(CameraCase{"straight", {0, 1, -10}, {0, 0, 0}, 60, 540, 960},
                                           CameraCase{"tilted down", {2, 6, -12}, {20, 0, 0}, 45, 540, 960},
                                           CameraCase{"turned", {-3, 2, -9}, {10, 15, 0}, 70, 1280, 720}));

// Known geometry: a camera at z = -10 looking along +z with a 60 degree view
// sees the plane z = 0 from y = -5.77 to +5.77, and +x is to the right.
TEST(Camera, ScreenToPlaneMatchesTheViewFrustum) {
  testing_support::TestWorld tw;
  auto& o = tw->CreateObject("Cam");
  o.transform().SetPosition({0, 0, -10});
  auto& cam = o.AddComponent<Camera>();
  const float half = 10 * std::tan(30 * engine::kDeg2Rad);
  vec3 hit;
  ASSERT_TRUE(cam.ScreenToPlaneZ({540, 960}, 0, hit));
  EXPECT_NEAR(hit.x, half * 540.f / 960.f, 1e-4f);
  EXPECT_NEAR(hit.y, half, 1e-4f);
  ASSERT_TRUE(cam.ScreenToPlaneZ({0, 0}, 0, hit));
  EXPECT_NEAR(hit.x, -half * 540.f / 960.f, 1e-4f);
  EXPECT_NEAR(hit.y, -half, 1e-4f);
  // Depth along the view, as touches use it: minus the camera's z.
  const vec3 p = cam.ScreenToWorldPoint({270, 480, 10});
  EXPECT_NEAR(glm::length(p - vec3(0, 0, 0)), 0, 1e-4f);
  // A plane behind the camera is not hit.
  EXPECT_FALSE(cam.ScreenToPlaneZ({270, 480}, -20, hit));
}

TEST(Camera, MainIsTheFirstEnabledMainCameraElseTheFirstEnabled) {
  testing_support::TestWorld tw;
  EXPECT_EQ(Camera::main(tw.world()), nullptr);
  auto& a = tw->CreateObject("A").AddComponent<Camera>();
  auto& bObj = tw->CreateObject("B");
  bObj.SetTag("MainCamera");
  auto& b = bObj.AddComponent<Camera>();
  auto& cObj = tw->CreateObject("C");
  cObj.SetTag("MainCamera");
  auto& c = cObj.AddComponent<Camera>();
  EXPECT_EQ(Camera::main(tw.world()), &b);
  b.SetEnabled(false);
  EXPECT_EQ(Camera::main(tw.world()), &c);
  cObj.SetActive(false);
  EXPECT_EQ(Camera::main(tw.world()), &a);
}

}  // namespace
