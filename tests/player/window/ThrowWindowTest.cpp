// The throw in a real window under Xvfb: a real mouse drag sent by xdotool
// throws the ball, and the screen shows the arrow while aiming.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <glm/gtx/string_cast.hpp>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/GameTrace.h"
#include "game/match/LevelManager.h"
#include "tests/player/GameSceneFixture.h"

namespace {

using namespace engine;
using namespace Zandrel;

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// The game scene in a 540 x 960 window, the opponent out of play.
struct WindowGame {
  WindowGame() {
    Log::SetConsoleEnabled(false);
    Paths::SetDataDir(dir.path());
    app = std::make_unique<App>(AppOptions{.width = 540, .height = 960, .vsync = false, .title = "throw-test"});
    Bootstrap(app->world());
    app->world().LoadSceneNow("game");
    if (auto* enemy = app->world().FindByName("Enemy")) enemy->SetActive(false);
    UIManager::Instance()->PlayNow();
    while (GameManager::Instance()->currGameState != GameState::Playing) app->Step();
    player = app->world().FindByName("Player")->GetComponent<PlayerController>();
    ball = app->world().FindByName("PlayerBall");
  }
  vec2 Screen(const vec3& p) {
    const vec3 s = Camera::main(app->world())->WorldToScreenPoint(p);
    return {s.x, s.y};
  }
  vec3 BallPos() const { return ball->transform().position(); }
  double now() const { return app->world().time().realtimeSinceStartup; }
  // Runs frames until `done` or `seconds` of wall-clock time pass.
  template <class Fn>
  bool RunUntil(double seconds, Fn&& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      app->Step();
      if (done()) return true;
    }
    return false;
  }

  testing_support::TempDir dir;
  std::unique_ptr<App> app;
  PlayerController* player = nullptr;
  SceneObject* ball = nullptr;
};

TEST(WindowThrow, ARealDragFromTheBallTowardTheGoalThrowsTheBallThere) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
  WindowGame g;
  g.RunUntil(0.3, [] { return false; });  // mapped and drawn

  const vec3 start = g.BallPos();
  const vec3 goal = LevelManager::Instance()->goal->transform().position();
  const vec3 drag = glm::normalize(goal - start) * 5.f;
  const int h = g.app->pixelHeight();
  auto at = [&](const vec3& p) {
    const vec2 s = g.Screen(p);
    return std::to_string(int(s.x)) + " " + std::to_string(h - int(s.y));
  };
  const std::string win = "mousemove --window " + std::to_string(g.app->nativeWindowId()) + " ";
  const std::string cmd = "xdotool " + win + at(start) + " mousedown 1 sleep 0.3 " + win + at(start + drag * 0.5f) +
                          " sleep 0.2 " + win + at(start + drag) + " sleep 0.4 mouseup 1 >/dev/null 2>&1 &";

  GameTrace::SetEnabled(true);
  testing::internal::CaptureStdout();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  bool grabbed = false, slowed = false;
  const bool thrown = g.RunUntil(8, [&] {
    grabbed = grabbed || g.player->isBallInHand;
    slowed = slowed || g.app->world().time().timeScale < 1;
    return grabbed && !g.player->isBallInHand;
  });
  // The flight: a second and a half of it, watching the top.
  float top = g.BallPos().y;
  vec3 firstStep(0.f);
  const vec3 released = g.BallPos();
  const double t0 = g.now();
  // The trail at its longest during the flight. A point a frame: on a loaded
  // machine a frame can take 0.2 s, so the points are kept the whole flight.
  g.ball->GetComponent<TrailRenderer>()->time = 5;
  size_t trailPoints = 0;
  long frames = 0;
  g.RunUntil(4, [&] {
    if (firstStep == vec3(0.f) && glm::distance(g.BallPos(), released) > 0.5f) firstStep = g.BallPos() - released;
    top = std::max(top, g.BallPos().y);
    trailPoints = std::max(trailPoints, g.ball->GetComponent<TrailRenderer>()->points().size());
    ++frames;
    return g.now() - t0 > 1.5;
  });
  const std::string out = testing::internal::GetCapturedStdout();
  GameTrace::SetEnabled(false);

  ASSERT_TRUE(grabbed) << "the press never took the ball\n" << out;
  ASSERT_TRUE(thrown) << "the release never threw the ball\n" << out;
  EXPECT_TRUE(slowed);
  EXPECT_NE(out.find("touch began"), std::string::npos) << out;
  EXPECT_NE(out.find("slowmo on"), std::string::npos) << out;
  EXPECT_NE(out.find("throw impulse"), std::string::npos) << out;
  EXPECT_NE(out.find("slowmo off"), std::string::npos) << out;
  EXPECT_EQ(out.find("throw tap"), std::string::npos) << "the drag was taken for a tap\n" << out;
  // It left along the drag (the camera follows the ball, so screen and
  // world drags differ a little) and rose well above the hand.
  ASSERT_NE(firstStep, vec3(0.f)) << "the ball never moved";
  EXPECT_GT(glm::dot(glm::normalize(firstStep), glm::normalize(drag)), 0.9f) << out;
  EXPECT_GT(top, released.y + 1.5f) << out;
  EXPECT_GT(trailPoints, 3u) << "no trail behind the flying ball (" << frames << " frames in 1.5 s)";
}

TEST(WindowThrow, WhileAimingTheArrowShowsFromTheBallAlongTheDrag) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  WindowGame g;
  auto script = std::make_unique<ScriptedInputSource>();
  ScriptedInputSource* s = script.get();
  g.app->input().SetSource(std::move(script));

  const vec3 start = g.BallPos();
  const vec3 drag(3, 4, 0);
  s->Down(g.now(), g.Screen(start));
  g.app->Step();
  for (int i = 1; i <= 30; ++i) {
    s->Move(g.now(), g.Screen(start + drag * (std::min(i, 10) / 10.f)));
    g.app->Step();
  }
  const auto shot = g.dir.path() / "aim.png";
  g.app->Step(true, shot);
  ASSERT_TRUE(g.app->screenshotWritten());
  EXPECT_EQ(g.app->world().time().timeScale, 0.05);
  EXPECT_TRUE(g.player->arrow->GetComponent<MeshRenderer>()->enabled());

  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  auto rgb = [&](const vec3& world) {
    const vec2 p = g.Screen(world);
    const unsigned char* c = px + (size_t(h - 1 - int(p.y)) * w + int(p.x)) * 3;
    return glm::ivec3(c[0], c[1], c[2]);
  };
  auto isArrow = [](glm::ivec3 c) {  // the arrow's unlit yellow, #ffd23f
    return std::abs(c.r - 0xff) < 25 && std::abs(c.g - 0xd2) < 25 && std::abs(c.b - 0x3f) < 40;
  };
  // Points of the drag's line in the arrow's plane (in front of the ball).
  const vec3 pivot = g.player->arrow->transform().parent()->position();
  const vec3 dir = glm::normalize(drag);
  EXPECT_NEAR(pivot.x, g.BallPos().x, 1e-4);
  EXPECT_NEAR(pivot.y, g.BallPos().y, 1e-4);
  for (float along : {1.5f, 3.0f, 4.5f})
    EXPECT_TRUE(isArrow(rgb(pivot + dir * along))) << along << " units along the drag: " << glm::to_string(rgb(pivot + dir * along));
  EXPECT_FALSE(isArrow(rgb(pivot - dir * 2.f))) << "the arrow points the wrong way";
  EXPECT_FALSE(isArrow(rgb(pivot + dir * 6.5f))) << "the arrow is longer than the drag";
  stbi_image_free(px);
  s->Up(g.now(), g.Screen(start + drag));
  g.app->Step();
  g.app->Step();
  EXPECT_FALSE(g.player->arrow->GetComponent<MeshRenderer>()->enabled());
}

}  // namespace

// Mesa and D-Bus keep allocations past exit; leaks of our own code are
// caught by the tests that need no window.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
