// Real windows under Xvfb (scripts/test runs this label with xvfb-run).
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/TextMesh.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// The GL driver allocates for the life of the process and is unloaded before
// the leak check runs, leaving stacks no suppression can name (App does the
// same around its own set-up).
struct DriverLeaksIgnored {
#ifdef __SANITIZE_ADDRESS__
  DriverLeaksIgnored() { __lsan_disable(); }
  ~DriverLeaksIgnored() { __lsan_enable(); }
#endif
};

struct Png {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  // (x, y) with y from the bottom, as screen points are.
  glm::ivec3 At(int x, int y) const {
    const uint8_t* p = &px[(size_t(h - 1 - y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

Png LoadPng(const std::filesystem::path& f) {
  Png img;
  int n = 0;
  stbi_set_flip_vertically_on_load(0);
  unsigned char* d = stbi_load(f.string().c_str(), &img.w, &img.h, &n, 4);
  if (d) {
    img.px.assign(d, d + size_t(img.w) * img.h * 4);
    stbi_image_free(d);
  }
  return img;
}

void ExpectColor(const Png& img, vec3 screen, glm::ivec3 expected, int tolerance, const char* what) {
  const glm::ivec3 got = img.At(int(screen.x), int(screen.y));
  EXPECT_LE(std::abs(got.r - expected.r), tolerance) << what << " r " << got.r << " vs " << expected.r;
  EXPECT_LE(std::abs(got.g - expected.g), tolerance) << what << " g " << got.g << " vs " << expected.g;
  EXPECT_LE(std::abs(got.b - expected.b), tolerance) << what << " b " << got.b << " vs " << expected.b;
}

// The main camera at `pos`; `look` turns it toward a point.
Camera& AddMainCamera(World& w, vec3 pos, const vec3* look = nullptr) {
  auto& o = w.CreateObject("Camera");
  o.SetTag("MainCamera");
  o.transform().SetPosition(pos);
  if (look) o.transform().LookAt(*look);
  return o.AddComponent<Camera>();
}

SceneObject& AddMesh(World& w, const char* name, const char* mesh, vec3 pos, vec3 scale, Color c, bool unlit = false) {
  auto& o = w.CreateObject(name);
  o.transform().SetPosition(pos);
  o.transform().SetLocalScale(scale);
  o.AddComponent<MeshFilter>().mesh = Primitives::Shared(mesh);
  auto mat = std::make_shared<Material>(c);
  mat->unlit = unlit;
  o.AddComponent<MeshRenderer>().materials = {mat};
  return o;
}

int ToByte(float v) { return int(std::min(v, 1.f) * 255.f + 0.5f); }

// A known scene: background, an unlit quad, a lit box face toward the
// camera, and a ground lit from straight above with the box's shadow on it.
TEST(WindowScreenshot, KnownSceneHasTheExpectedColoursAtKnownPixels) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  testing_support::TempDir dir;
  App app({.width = 540, .height = 960, .vsync = false, .title = "screenshot-test"});
  World& w = app.world();
  const vec3 look(0, 0.5f, 0);
  auto& cam = AddMainCamera(w, {0, 6, -8}, &look);
  cam.backgroundColor = Color(0.2f, 0.4f, 0.6f, 1);
  auto& lightObj = w.CreateObject("Light");
  lightObj.transform().SetEulerAngles({90, 0, 0});  // straight down
  auto& light = lightObj.AddComponent<Light>();
  light.color = Color(1, 1, 1, 1);
  light.intensity = 0.5f;
  light.ambientColor = Color(0.4f, 0.4f, 0.4f, 1);
  light.shadowStrength = 1;
  const Color ground(0.5f, 0.8f, 0.4f, 1);
  AddMesh(w, "Ground", "Box", {0, -0.5f, 0}, {20, 1, 20}, ground).GetComponent<MeshRenderer>()->castShadows = false;
  AddMesh(w, "Block", "Box", {2, 1.5f, 0}, {1, 1, 1}, Color(0.9f, 0.9f, 0.9f, 1));
  AddMesh(w, "Sign", "Quad", {-2, 2.5f, 0}, {1.5f, 1.5f, 1}, Color(1, 0, 0, 1), true);

  const auto file = dir.path() / "shot.png";
  app.Run(3, file);
  ASSERT_TRUE(app.screenshotWritten());
  const Png img = LoadPng(file);
  ASSERT_EQ(img.w, 540);
  ASSERT_EQ(img.h, 960);

  ExpectColor(img, {5, 955, 0}, {51, 102, 153}, 2, "background");
  ExpectColor(img, cam.WorldToScreenPoint({-2, 2.5f, 0}), {255, 0, 0}, 2, "unlit quad");
  // Top faces: ambient (0.4, times 0.85 + 0.15 for an upward normal) plus the full light.
  const float litGround = 0.4f + 0.5f;
  ExpectColor(img, cam.WorldToScreenPoint({-3, 0, -2}),
              {ToByte(ground.r * litGround), ToByte(ground.g * litGround), ToByte(ground.b * litGround)}, 4,
              "lit ground");
  // Under the block only ambient light is left.
  ExpectColor(img, cam.WorldToScreenPoint({2, 0, 0}), {ToByte(ground.r * 0.4f), ToByte(ground.g * 0.4f), ToByte(ground.b * 0.4f)},
              4, "shadowed ground");
  // The block's top face is lit; its front face (normal -z) gets ambient only.
  ExpectColor(img, cam.WorldToScreenPoint({2, 2, 0}), {ToByte(0.9f * 0.9f), ToByte(0.9f * 0.9f), ToByte(0.9f * 0.9f)}, 4,
              "block top");
  ExpectColor(img, cam.WorldToScreenPoint({2, 1.3f, -0.5f}),
              {ToByte(0.9f * 0.4f * 0.85f), ToByte(0.9f * 0.4f * 0.85f), ToByte(0.9f * 0.4f * 0.85f)}, 4, "block front");
}

// A 3D label's rim: red glyphs on a dark background gain white pixels
// around them with an outline, none without.
TEST(WindowScreenshot, ALabelsOutlineRimsItsGlyphs) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  testing_support::TempDir dir;
  App app({.width = 540, .height = 960, .vsync = false, .title = "label-test"});
  World& w = app.world();
  auto& cam = AddMainCamera(w, {0, 0, -10});
  cam.backgroundColor = Color(0, 0, 0, 1);
  auto& label = w.CreateObject("Label").AddComponent<TextMesh>();
  label.text = "Rival";
  label.characterSize = 1;
  label.color = Color(1, 0, 0, 1);
  auto whitePixels = [&](const char* name) {
    const auto file = dir.path() / name;
    app.Run(2, file);
    const Png img = LoadPng(file);
    int n = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x)
        if (const glm::ivec3 c = img.At(x, y); c.g > 200 && c.b > 200) ++n;
    return n;
  };
  EXPECT_EQ(whitePixels("plain.png"), 0);
  label.outline = Color(1, 1, 1, 1);
  EXPECT_GT(whitePixels("rimmed.png"), 200);
}

// A real drag through the X server: xdotool presses, moves and releases the
// left button over the window; the touch goes Began, Moved, Ended at the
// points of z = 0 that those pixels show (worked out here from the view,
// not through Camera).
TEST(WindowInput, XdotoolDragGivesPhasesAtWorldPointsOnThePlane) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing";
  App app({.width = 540, .height = 960, .vsync = false, .title = "drag-test"});
  World& w = app.world();
  auto& cam = AddMainCamera(w, {0, 0, -10});
  cam.fieldOfView = 60;
  app.Run(5);
  const unsigned long id = app.nativeWindowId();
  ASSERT_NE(id, 0u);

  struct Point {
    int x, y;
  };
  const Point path[] = {{100, 200}, {200, 300}, {300, 500}};
  const std::string win = " --window " + std::to_string(id) + " ";
  const std::string cmd = "xdotool mousemove" + win + "100 200 sleep 0.3 mousedown 1 sleep 0.3 mousemove" + win +
                          "200 300 sleep 0.3 mousemove" + win + "300 500 sleep 0.3 mouseup 1 &";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  struct Seen {
    TouchPhase phase;
    vec3 world;
  };
  std::vector<Seen> seen;
  const double until = App::MonotonicSeconds() + 15;
  while (App::MonotonicSeconds() < until && (seen.empty() || seen.back().phase != TouchPhase::Ended)) {
    app.Step();
    if (app.input().touchCount() == 0) continue;
    const Touch& t = app.input().GetTouch(0);
    vec3 hit;
    ASSERT_TRUE(cam.ScreenToPlaneZ(t.position, 0, hit));
    if (t.phase != TouchPhase::Stationary) seen.push_back({t.phase, hit});
  }
  ASSERT_FALSE(seen.empty()) << "no touch arrived";

  const float half = 10 * std::tan(30 * kDeg2Rad);
  auto expected = [&](Point p) {
    const float px = float(p.x), py = float(960 - 1 - p.y);
    return vec3((px / 540 * 2 - 1) * half * 540.f / 960.f, (py / 960 * 2 - 1) * half, 0);
  };
  auto near = [](vec3 a, vec3 b) { return glm::length(a - b) < 1e-3f; };
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen.front().phase, TouchPhase::Began);
  EXPECT_TRUE(near(seen.front().world, expected(path[0])));
  EXPECT_EQ(seen.back().phase, TouchPhase::Ended);
  EXPECT_TRUE(near(seen.back().world, expected(path[2])));
  std::vector<vec3> moved;
  for (auto& s : seen)
    if (s.phase == TouchPhase::Moved) moved.push_back(s.world);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_TRUE(near(moved[0], expected(path[1])));
  EXPECT_TRUE(near(moved[1], expected(path[2])));
}

// The shaders are written once: with only the #version line changed they
// build in a GLES 3.0 context too (what phones run), and the desktop line
// alone is refused there.
TEST(WindowShaders, EveryShaderBuildsAsGles30) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  DriverLeaksIgnored ignored;
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* win = SDL_CreateWindow("gles-test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(win, nullptr) << SDL_GetError();
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  ASSERT_NE(ctx, nullptr) << SDL_GetError();
  EXPECT_FALSE(epoxy_is_desktop_gl());
  ASSERT_EQ(ShaderSources().size(), 4u);
  for (const ShaderSource& src : ShaderSources()) {
    EXPECT_EQ(BuildShader(src, true), "") << src.name;
    EXPECT_NE(BuildShader(src, false), "") << src.name;
  }
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_Quit();
}

}  // namespace
