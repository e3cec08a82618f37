// Buttons bound by the scene to public operations: the calls and their
// arguments, copies, and the load errors for bindings that cannot work.
#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneLoader.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "tests/widgets/WidgetFixture.h"

using namespace engine;

namespace {

// Checks that operations named in a scene's JSON end up as real method calls on components. The
// fixture registers the methods of a recording component by name, writes a small scene around a
// given list of calls, and lets the scene loader resolve them onto a button. A click then appends
// one line per call to the component's log, which the tests compare in order. Registration has to
// come before loading, because a name that cannot be resolved makes the load throw rather than the
// click.
class Panel : public Component {
 public:
  std::vector<std::string> log;
  void Open() { log.push_back("Open"); }
  void Show(bool on) { log.push_back(std::string("Show ") + (on ? "true" : "false")); }
  void Rate(int stars) { log.push_back("Rate " + std::to_string(stars)); }
  // std::to_string prints a float with six decimals, so 0.5 is logged as "Speed 0.500000" and the
  // expected strings must carry the zeros.
  void Speed(float s) { log.push_back("Speed " + std::to_string(s)); }
  void Watch(std::string kind) { log.push_back("Watch " + kind); }
  void Name(const std::string& n) { log.push_back("Name " + n); }
};

// Each test gets its own world and temporary directory from this fixture, while the registrations
// in SetUp go through static calls and are repeated before every test.
struct Bindings : widgets_test::WidgetWorld {
  testing_support::TempDir dir;
  void SetUp() override {
    ComponentRegistry::Global().Add<Panel>("TestPanel");
    // The name string is what a scene writes under "operation". The set covers no parameter, bool,
    // int, float, and text taken both by value and by const reference.
    ButtonBindings::Register<Panel>("Open", &Panel::Open);
    ButtonBindings::Register<Panel>("Show", &Panel::Show);
    ButtonBindings::Register<Panel>("Rate", &Panel::Rate);
    ButtonBindings::Register<Panel>("Speed", &Panel::Speed);
    ButtonBindings::Register<Panel>("Watch", &Panel::Watch);
    ButtonBindings::Register<Panel>("Name", &Panel::Name);
  }
  // A scene with a panel object and a button whose onClick is `calls`.
  std::filesystem::path Scene(const std::string& calls) {
    // The file name is fixed, so a second call in the same test overwrites the first scene. That
    // suits the failure cases, which load each file before writing the next.
    const auto file = dir.path() / "ui.json";
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before the path is returned. The calls are pasted in as raw JSON and must
    // be a whole array, brackets included.
    std::ofstream(file) << R"({"objects": [
      {"name": "Managers", "components": [{"type": "TestPanel"}]},
      {"name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"name": "Popup", "components": [{"type": "RectTransform"}]},
        {"name": "Play", "components": [{"type": "RectTransform", "sizeDelta": [300, 120]},
                                        {"type": "Image", "color": "#3080ff"},
                                        {"type": "Button", "onClick": )" + calls + R"(}]}]}]})";
    return file;
  }
  // Looks the button up by name on each call and dereferences the result unchecked, so use it only
  // after a scene with "Play" has loaded.
  Button& PlayButton() { return *tw->FindByName("Play")->GetComponent<Button>(); }
  Panel& ThePanel() { return *tw->FindByName("Managers")->GetComponent<Panel>(); }
};

TEST_F(Bindings, ClickRunsTheBoundCallsWithTheirArgumentsThenCodeListeners) {
  // The number 2 is written as an integer but bound to a float parameter, and must arrive as
  // 2.000000. The last call names no component, so it acts on the scene object itself, found by
  // the path "UI/Popup".
  tw->LoadSceneFile(Scene(R"([
    {"target": "Managers", "component": "TestPanel", "operation": "Open"},
    {"target": "Managers", "component": "TestPanel", "operation": "Show", "argument": true},
    {"target": "Managers", "component": "TestPanel", "operation": "Rate", "argument": 3},
    {"target": "Managers", "component": "TestPanel", "operation": "Speed", "argument": 2},
    {"target": "Managers", "component": "TestPanel", "operation": "Speed", "argument": 0.5},
    {"target": "Managers", "component": "TestPanel", "operation": "Watch", "argument": "multiplecoin"},
    {"target": "Managers", "component": "TestPanel", "operation": "Name", "argument": "Bo"},
    {"target": "UI/Popup", "operation": "SetActive", "argument": false}])"));
  Panel& panel = ThePanel();
  int listened = 0;
  // Eight calls are bound but the log holds seven lines here, since SetActive goes to the popup
  // and not to the panel. The lambda captures locals by reference, which is fine because the click
  // happens inside this test.
  PlayButton().onClick.AddListener([&] {
    // Listeners come after every scene call.
    EXPECT_EQ(panel.log.size(), 7u);
    ++listened;
  });
  // Establishes that the popup starts active, so the later false can only come from the click.
  EXPECT_TRUE(tw->FindByName("Popup")->activeSelf());
  PlayButton().Click();
  EXPECT_EQ(panel.log, (std::vector<std::string>{"Open", "Show true", "Rate 3", "Speed 2.000000",
                                                 "Speed 0.500000", "Watch multiplecoin", "Name Bo"}));
  EXPECT_EQ(listened, 1);
  EXPECT_FALSE(tw->FindByName("Popup")->activeSelf());
}

TEST_F(Bindings, ACopyOfAButtonCallsIntoTheCopy) {
  // A button bound in code to a panel of the same subtree, then copied.
  SceneObject& root = tw->CreateObject("Card", &canvas->transform());
  root.AddComponent<RectTransform>();
  Panel& original = root.AddComponent<Panel>();
  SceneObject& b = tw->CreateObject("Buy", &root.transform());
  b.AddComponent<RectTransform>();
  Button& button = b.AddComponent<Button>();
  // Fills in by hand what the loader would otherwise produce from JSON, with a direct pointer as
  // the target.
  ButtonCall call;
  call.target = &original;
  call.component = "TestPanel";
  call.operation = "Rate";
  call.argument = 5;
  // The lookup needs the argument kind as well as the name, and Int has to agree with the 5 stored
  // above. Find is dereferenced at once, so it relies on SetUp having registered Panel.
  call.resolved = ButtonBindings::FindOperation(*ButtonBindings::Find(typeid(Panel)), "Rate", ButtonArgKind::Int);
  button.onClick.persistentCalls().push_back(call);

  // The target lies inside the copied subtree, so the copied call must point at the copied panel.
  // If the pointer were carried over unchanged, the click would write "Rate 5" into the original's
  // log and both checks below would fail.
  SceneObject& copy = tw->Instantiate(root, &canvas->transform());
  copy.FindInHierarchy("Buy")->GetComponent<Button>()->Click();
  EXPECT_EQ(copy.GetComponent<Panel>()->log, std::vector<std::string>{"Rate 5"});
  EXPECT_TRUE(original.log.empty());
}

TEST_F(Bindings, ABindingThatCannotWorkFailsTheLoadNamingTheObject) {
  struct Case {
    const char* calls;
    const char* says;
  };
  // Each entry breaks one thing: the operation name, the argument's kind or presence, the
  // component type, or the target. The second string is only a fragment of the expected message,
  // so wording around it may change.
  const Case cases[] = {
      {R"([{"target": "Managers", "component": "TestPanel", "operation": "Close"}])",
       "TestPanel has no operation 'Close'"},
      {R"([{"target": "Managers", "component": "TestPanel", "operation": "Rate", "argument": "three"}])",
       "TestPanel.Rate takes Rate(int), but the call gives text"},
      {R"([{"target": "Managers", "component": "TestPanel", "operation": "Open", "argument": 1}])",
       "TestPanel.Open takes Open(), but the call gives int"},
      {R"([{"target": "Managers", "component": "TestPanel", "operation": "Rate"}])",
       "TestPanel.Rate takes Rate(int), but the call gives no argument"},
      {R"([{"target": "Managers", "component": "Nope", "operation": "Open"}])", "unknown component type 'Nope'"},
      {R"([{"target": "Managers", "component": "Image", "operation": "Open"}])", "Image has no operation 'Open'"},
      {R"([{"target": "Managers", "operation": "Destroy"}])", "the scene object has no operation 'Destroy'"},
      {R"([{"target": "UI", "component": "TestPanel", "operation": "Open"}])", "has no component of the needed type"},
      {R"([{"target": "Nowhere", "component": "TestPanel", "operation": "Open"}])", "names no object"},
      {R"([{"component": "TestPanel", "operation": "Open"}])", "\"target\" is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    try {
      tw->LoadSceneFile(Scene(c.calls));
      // Reached only when the load did not throw. It records a failure without leaving the loop,
      // so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      const std::string what = e.what();
      // The message must also give the path of the button that holds the binding, not just the
      // target it failed to reach.
      EXPECT_NE(what.find("/UI/Play"), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
    // Nothing of the failed load is left behind.
    EXPECT_EQ(tw->FindByName("Play"), nullptr);
  }
}

TEST_F(Bindings, ReleaseWithoutAnyTargetLeftWarnsInsteadOfCrashing) {
  tw->LoadSceneFile(Scene(R"([{"target": "Managers", "component": "TestPanel", "operation": "Open"}])"));
  // The binding was valid at load time and loses its target afterwards, so this case has to be
  // handled at the click and cannot be a load error.
  tw->Destroy(*tw->FindByName("Managers"));
  tw.Step();
  PlayButton().Click();
  EXPECT_EQ(tw.log().CountAt(LogLevel::Warning), 1);
}

}  // namespace
