// A real mouse click, sent by xdotool to a real window under Xvfb, presses
// a scene-bound button; a click beside it reaches the game as a touch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/WidgetComponents.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;

class Counter : public Component {
 public:
  std::vector<int> got;
  void Add(int n) { got.push_back(n); }
};

// Runs frames until `done` or `seconds` of real time pass.
template <class Fn>
bool RunUntil(App& app, double seconds, Fn&& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    app.Step();
    if (done()) return true;
  }
  return false;
}

// xdotool's window coordinates start at the top left; ours at the bottom left.
void Click(const App& app, int x, int yFromBottom) {
  const std::string cmd = "xdotool mousemove --sync --window " + std::to_string(app.nativeWindowId()) + " " +
                          std::to_string(x) + " " + std::to_string(app.pixelHeight() - yFromBottom) +
                          " click 1 >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

TEST(WindowButton, ARealClickPressesTheButtonAndCallsItsBoundOperation) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
  RegisterWidgetComponents();
  ComponentRegistry::Global().Add<Counter>("WindowTestCounter");
  ButtonBindings::Register<Counter>("Add", &Counter::Add);

  testing_support::TempDir dir;
  // A 400 x 160 button whose centre is 200 reference units above the bottom
  // middle: at 540 x 960 pixels x 170..370, y 60..140.
  std::ofstream(dir.path() / "ui.json") << R"({"objects": [
    {"name": "Game", "components": [{"type": "WindowTestCounter"}]},
    {"name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Add", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [400, 160],
         "anchoredPosition": [0, 200]},
        {"type": "Image", "color": "#2a7de1"},
        {"type": "Button", "onClick": [{"target": "Game", "component": "WindowTestCounter",
                                        "operation": "Add", "argument": 7}]}]}]}]})";

  App app({.width = 540, .height = 960, .vsync = false, .title = "button-click-test"});
  ASSERT_NE(app.nativeWindowId(), 0u);
  app.world().LoadSceneFile(dir.path() / "ui.json");
  Counter* counter = app.world().FindByName("Game")->GetComponent<Counter>();
  Input& input = app.input();
  RunUntil(app, 0.3, [] { return false; });  // mapped and drawn

  // Beside the button: a touch for the game, where the pointer was.
  Click(app, 100, 300);
  vec2 seenAt{-1.f};
  ASSERT_TRUE(RunUntil(app, 5, [&] {
    if (input.touchCount() > 0) seenAt = input.GetTouch(0).position;
    return input.touchCount() > 0;
  })) << "the click beside the button never arrived";
  EXPECT_NEAR(seenAt.x, 100, 1.5);
  EXPECT_NEAR(seenAt.y, 300, 1.5);
  RunUntil(app, 0.3, [] { return false; });
  EXPECT_TRUE(counter->got.empty());

  // On the button: the bound operation runs once and the game sees nothing.
  bool touched = false;
  Click(app, 300, 120);
  EXPECT_TRUE(RunUntil(app, 5, [&] {
    touched = touched || input.touchCount() > 0;
    return !counter->got.empty();
  })) << "the button was never clicked";
  RunUntil(app, 0.3, [&] {
    touched = touched || input.touchCount() > 0;
    return false;
  });
  EXPECT_EQ(counter->got, std::vector<int>{7});
  EXPECT_FALSE(touched) << "a press on the button reached the game";
}

}  // namespace

// Mesa and D-Bus keep allocations past exit; leaks of our own code are
// caught by the tests that need no window.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
