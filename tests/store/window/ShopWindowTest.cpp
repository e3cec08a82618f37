// The shop in a real window under Xvfb, pressed with real clicks sent by
// xdotool: open it from the play screen, buy a ball skin that goes on the
// ball at once, and meet the insufficient-coins panel.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/App.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RectTransform.h"
#include "game/Bootstrap.h"
#include "game/match/GameManager.h"
#include "game/store/StoreManager.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;

struct ShopWindow {
  ShopWindow() {
    Log::SetConsoleEnabled(false);
    Paths::SetDataDir(dir.path());
    app = std::make_unique<App>(AppOptions{.width = 540, .height = 960, .vsync = false, .title = "shop-test"});
    Zandrel::Bootstrap(app->world());
    app->world().GetService<PrefStore>()->SetInt("playerCoins", 150);
    app->world().LoadSceneNow("game");
    Run(0.3, [] { return false; });  // mapped and drawn
  }
  SceneObject& Find(const std::string& path) {
    SceneObject* o = app->world().FindByName("Canvas");
    size_t from = std::string("Canvas/").size();
    while (o && from < path.size()) {
      const size_t to = path.find('/', from);
      const std::string part = path.substr(from, to == std::string::npos ? std::string::npos : to - from);
      SceneObject* next = nullptr;
      for (auto* c : o->transform().children())
        if (c->gameObject().name() == part) next = &c->gameObject();
      o = next;
      from = to == std::string::npos ? path.size() : to + 1;
    }
    if (!o) throw std::runtime_error("no " + path);
    return *o;
  }
  // A real click on the middle of the button, then frames until `done`.
  template <class Fn>
  bool Click(const std::string& button, Fn&& done) {
    const vec2 c = Find(button).GetComponent<Button>()->ScreenRect().center();
    const std::string cmd = "xdotool mousemove --window " + std::to_string(app->nativeWindowId()) + " " +
                            std::to_string(int(c.x)) + " " + std::to_string(app->pixelHeight() - int(c.y)) +
                            " click 1 >/dev/null 2>&1 &";
    if (std::system(cmd.c_str()) != 0) return false;
    return Run(5, done);
  }
  template <class Fn>
  bool Run(double seconds, Fn&& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      app->Step();
      if (done()) return true;
    }
    return false;
  }
  // The colour drawn at a pixel (bottom-left origin) of the next frame.
  glm::ivec3 PixelAt(vec2 p) {
    const auto shot = dir.path() / "frame.png";
    app->Step(true, shot);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
    if (!px) throw std::runtime_error("no screenshot");
    const unsigned char* c = px + (size_t(h - 1 - int(p.y)) * w + int(p.x)) * 3;
    const glm::ivec3 rgb(c[0], c[1], c[2]);
    stbi_image_free(px);
    return rgb;
  }
  Color BallColor() {
    return app->world().FindByName("PlayerBall")->GetComponent<MeshRenderer>()->materials.at(0)->color;
  }

  testing_support::TempDir dir;
  std::unique_ptr<App> app;
};

TEST(ShopWindow, OpenFromThePlayScreenBuyASkinAndMeetThePanel) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
  ShopWindow w;
  auto& gm = *Zandrel::GameManager::Instance();
  ASSERT_TRUE(w.Click("Canvas/TapToPlayPanel/ShopButton", [&] { return w.Find("Canvas/Shop").activeSelf(); }));
  EXPECT_EQ(gm.currGameState, Zandrel::GameState::Started) << "the press reached the tap-to-play screen too";

  // Ball skin 1 costs 100 of the 150: on the ball at once.
  ASSERT_TRUE(w.Click("Canvas/Shop/Grids/Grid0/Ball1", [&] { return gm.playerCoins == 50; }));
  EXPECT_EQ(w.BallColor(), Material::Find("BallMaterials/BallSkin1")->color);
  EXPECT_TRUE(w.Find("Canvas/Shop/Grids/Grid0/Ball1/Selected").activeSelf());

  // Ball skin 7 costs 800: the panel, drawn above the shop, and nothing else changes.
  SceneObject& panel = w.Find("Canvas/InsufficientCoinsPanel");
  EXPECT_TRUE(w.Click("Canvas/Shop/Grids/Grid0/Ball7", [&] { return panel.activeSelf(); }));
  const Rect r = panel.GetComponent<RectTransform>()->ScreenRect();
  const glm::ivec3 seen = w.PixelAt({r.center().x, r.center().y + r.height() * 0.4f});  // above its label
  EXPECT_GT(seen.r, 140) << "the panel's red is not on top: " << seen.r << "," << seen.g << "," << seen.b;
  EXPECT_LT(seen.g, 80);
  EXPECT_EQ(gm.playerCoins, 50);
  EXPECT_FALSE(w.Find("Canvas/Shop/Grids/Grid0/Ball7/Selected").activeSelf());

  // Closing the shop leaves the skin on the ball.
  ASSERT_TRUE(w.Click("Canvas/Shop/Close", [&] { return !w.Find("Canvas/Shop").activeSelf(); }));
  EXPECT_EQ(w.BallColor(), Material::Find("BallMaterials/BallSkin1")->color);
}

}  // namespace
