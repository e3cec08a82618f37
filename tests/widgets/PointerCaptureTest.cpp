// Presses on buttons: captured before they become touches, clicked on
// release inside; everything else reaches the game.
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "tests/widgets/WidgetFixture.h"

using namespace engine;

namespace {

struct CaptureRig : widgets_test::WidgetRig {
  Input* input = nullptr;
  ScriptedInputSource* script = nullptr;
  int clicks = 0, otherClicks = 0;
  Button* button = nullptr;  // 300 x 120 at the centre of a 540 x 960 window: x 195..345, y 450..510
  SceneObject* panel = nullptr;

  CaptureRig() {
    input = &tw->AddService(std::make_unique<Input>());
    auto s = std::make_unique<ScriptedInputSource>();
    script = s.get();
    input->SetSource(std::move(s));
    input->AddFilter(&widgets->pointerFilter());
    widgets->SetScreenSize({540, 960});
    panel = &Centered("Panel", {1080, 1920}, {0, 0}).gameObject();
    SceneObject& b = Centered("Play", {300, 120}, {0, 0}, panel).gameObject();
    b.AddComponent<Image>();
    button = &b.AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
    panel->AddComponent<Image>().SetRaycastTarget(false);
  }
  CaptureRig(const CaptureRig&) = delete;

  // Steps frame by frame; true when the game ever saw a touch.
  bool GameSawATouch(int frames) {
    bool saw = false;
    for (int i = 0; i < frames; ++i) {
      tw.Step();
      saw = saw || input->touchCount() > 0;
    }
    return saw;
  }
};

struct Capture : ::testing::Test, CaptureRig {};

TEST_F(Capture, APressOnAVisibleButtonClicksItAndNeverBecomesATouch) {
  script->Down(0.01, {270, 480}).Move(0.03, {300, 500}).Up(0.05, {300, 500});
  EXPECT_FALSE(GameSawATouch(3));
  EXPECT_EQ(clicks, 0) << "no click before the release";
  EXPECT_TRUE(button->pressed());
  EXPECT_FALSE(GameSawATouch(3));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->pressed());
  // A tap inside one frame clicks too.
  script->Tap(0.2, {200, 455});
  EXPECT_FALSE(GameSawATouch(16));
  EXPECT_EQ(clicks, 2);
}

TEST_F(Capture, PressesTheButtonCannotTakeReachTheGame) {
  struct Case {
    const char* what;
    std::function<void(CaptureRig&)> arrange;
  };
  const Case cases[] = {
      {"beside the button", [](CaptureRig&) {}},
      {"button hidden by its parent", [](CaptureRig& c) { c.panel->SetActive(false); }},
      {"button hidden itself", [](CaptureRig& c) { c.button->gameObject().SetActive(false); }},
      {"not interactable", [](CaptureRig& c) { c.button->SetInteractable(false); }},
      {"button disabled", [](CaptureRig& c) { c.button->SetEnabled(false); }},
      {"canvas disabled", [](CaptureRig& c) { c.canvas->GetComponent<Canvas>()->SetEnabled(false); }},
      {"covered by an image", [](CaptureRig& c) { c.Centered("Cover", {1080, 600}, {0, 0}).gameObject().AddComponent<Image>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureRig rig;
    c.arrange(rig);
    const vec2 at = std::string(c.what) == "beside the button" ? vec2(100, 480) : vec2(270, 480);
    rig.script->Down(0, at).Up(0.05, at);
    rig.tw.Step();
    ASSERT_EQ(rig.input->touchCount(), 1);
    EXPECT_EQ(rig.input->GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(rig.input->GetTouch(0).position, at);
    rig.tw.Step(6);
    EXPECT_EQ(rig.clicks, 0);
  }
}

TEST_F(Capture, ReleaseOutsideOrCancelDoesNotClick) {
  script->Down(0.01, {270, 480}).Move(0.03, {100, 100}).Up(0.05, {100, 100});
  EXPECT_FALSE(GameSawATouch(5));
  EXPECT_EQ(clicks, 0);
  script->Down(0.2, {270, 480}).Cancel(0.25, {270, 480});
  EXPECT_FALSE(GameSawATouch(10));
  EXPECT_EQ(clicks, 0);
  // Hidden between press and release: no click either.
  script->Down(0.4, {270, 480}).Up(0.5, {270, 480});
  tw.StepSeconds(0.45 - tw->time().realtimeSinceStartup);
  panel->SetActive(false);
  EXPECT_FALSE(GameSawATouch(10));
  EXPECT_EQ(clicks, 0);
}

TEST_F(Capture, TheTopMostButtonTakesThePress) {
  // A second button drawn later (a sibling after the panel) overlaps the first.
  SceneObject& over = Centered("Over", {200, 200}, {100, 0}).gameObject();
  over.AddComponent<Image>();
  over.AddComponent<Button>().onClick.AddListener([this] { ++otherClicks; });
  script->Tap(0.01, {300, 480});   // inside both
  script->Tap(0.1, {200, 480});    // only the first
  tw.StepSeconds(0.3);
  EXPECT_EQ(otherClicks, 1);
  EXPECT_EQ(clicks, 1);
  // A label child of the button presses the button.
  SceneObject& label = Centered("Label", {100, 40}, {0, 0}, &button->gameObject()).gameObject();
  label.AddComponent<Image>();
  script->Tap(0.4, {220, 480});
  tw.StepSeconds(0.2);
  EXPECT_EQ(clicks, 2);
}

}  // namespace

namespace {

struct Raycast : widgets_test::WidgetWorld {};

// The raycast target is the last one drawn under the point: canvases by
// sortingOrder (then creation), within one a child after its parent and a
// sibling after the ones before it; hidden, disabled and non-target
// graphics let the press through to what lies beneath.
TEST_F(Raycast, TheTopIsTheLastTargetDrawnUnderThePoint) {
  auto image = [](RectTransform& rt) -> RectTransform& {
    rt.gameObject().AddComponent<Image>();
    return rt;
  };
  auto makeCanvas = [&](const std::string& name, int order) {
    SceneObject& c = tw->CreateObject(name);
    c.AddComponent<RectTransform>();
    c.AddComponent<Canvas>().sortingOrder = order;
    return &c;
  };
  SceneObject* below = makeCanvas("Below", -1);  // made later, drawn first
  SceneObject* above = makeCanvas("Above", 5);
  SceneObject& back = image(Centered("Back", {800, 800}, {0, 0})).gameObject();  // x 140..940, y 560..1360
  image(Centered("Child", {200, 200}, {0, 0}, &back));
  image(Centered("Hidden", {200, 200}, {-300, 0}, &back)).gameObject().SetActive(false);
  image(Centered("NoTarget", {200, 200}, {0, 300}, &back)).gameObject().GetComponent<Image>()->SetRaycastTarget(false);
  image(Centered("Disabled", {200, 200}, {0, -300}, &back)).gameObject().GetComponent<Image>()->SetEnabled(false);
  image(Centered("Sibling", {200, 200}, {300, 0}));  // x 740..940
  image(Centered("Under", {1080, 1920}, {0, 0}, below));
  image(Centered("Over", {100, 100}, {300, 0}, above));  // x 790..890
  SceneObject* off = makeCanvas("Off", 9);
  image(Centered("OnAnInactiveCanvas", {1080, 1920}, {0, 0}, off));
  off->SetActive(false);

  const struct {
    vec2 at;
    const char* top;
  } cases[] = {
      {{540, 960}, "Child"},   {{840, 960}, "Over"},   {{760, 960}, "Sibling"}, {{240, 960}, "Back"},
      {{540, 1260}, "Back"},   {{540, 660}, "Back"},   {{50, 50}, "Under"},
  };
  for (const auto& c : cases) {
    Component* top = widgets->RaycastTop(c.at);
    ASSERT_NE(top, nullptr) << c.top;
    EXPECT_EQ(top->gameObject().name(), c.top) << c.at.x << "," << c.at.y;
  }
  below->SetActive(false);
  EXPECT_EQ(widgets->RaycastTop({50, 50}), nullptr);
}

}  // namespace
