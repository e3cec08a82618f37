// 2D trigger contacts between widgets: an arrow sweeping over a row of
// tagged slots, as the multiplier bar does.
#include <map>

#include "engine/widgets/BoxCollider2D.h"
#include "tests/widgets/WidgetFixture.h"

using namespace engine;

namespace {

// Drives 2D trigger contacts one fixed step at a time and checks which objects are told about
// them. Recording components sit on an arrow, whose box is the trigger, and on three solid slots
// side by side. Moving, hiding, disabling or destroying one of them and then stepping the world
// makes the engine call the enter and exit handlers, which append to each side's log. Changes are
// followed by a step before the logs are read. The last test skips the contacts and compares a
// collider's screen bounds with values worked out by hand.
class Recorder : public Component {
 public:
  std::vector<std::string> log;
  bool duringFixedStep = true;
  void OnTriggerEnter2D(Collider2D& other) override { Note("enter ", other); }
  void OnTriggerExit2D(Collider2D& other) override { Note("exit ", other); }

 private:
  void Note(const char* what, Collider2D& other) {
    // Slots are logged by tag ("enter 2x"), and the untagged arrow by its name ("enter Arrow").
    const std::string& o = other.tag() != "Untagged" ? other.tag() : other.name();
    log.push_back(what + o);
    // Stays false once a single callback has come outside a fixed step. It also stays true when no
    // callback came at all, so it means something only beside a log that is not empty.
    duringFixedStep = duringFixedStep && world().time().inFixedStep;
  }
};

class Sweep : public ::testing::Test {
 protected:
  testing_support::TestWorld tw{0.02};  // one fixed step per frame
  WidgetService* widgets = nullptr;
  RectTransform* arrow = nullptr;
  Recorder* arrowLog = nullptr;
  // Plain pointers to objects owned by the world. Indexing with a tag other than the three made in
  // SetUp would insert a null entry.
  std::map<std::string, SceneObject*> slots;

  void SetUp() override {
    RegisterWidgetComponents();
    widgets = &tw->AddService(std::make_unique<WidgetService>());
    SceneObject& canvas = tw->CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    // Slots are 200 wide and centred at -200, 0 and 200, so they meet edge to edge from -300 to
    // 300. The arrow is 20 wide and starts at -500, clear of them all.
    float x = -200;
    for (const char* tag : {"2x", "3x", "5x"}) {
      SceneObject& s = Make(canvas, std::string("Slot") + tag, {200, 100}, x);
      s.SetTag(tag);
      s.AddComponent<BoxCollider2D>();
      s.AddComponent<Recorder>();
      slots[tag] = &s;
      x += 200;
    }
    SceneObject& a = Make(canvas, "Arrow", {20, 150}, -500);
    auto& box = a.AddComponent<BoxCollider2D>();
    // Only the arrow is a trigger; the slots keep the default.
    box.isTrigger = true;
    arrowLog = &a.AddComponent<Recorder>();
    arrow = a.GetComponent<RectTransform>();
  }
  SceneObject& Make(SceneObject& parent, const std::string& name, vec2 size, float x) {
    SceneObject& o = tw->CreateObject(name, &parent.transform());
    auto& rt = o.AddComponent<RectTransform>();
    rt.sizeDelta = size;
    rt.SetAnchoredPosition({x, 0});
    return o;
  }
  // With one fixed step per frame, each move is seen at its end position only. A long jump
  // therefore skips the slots in between.
  void MoveArrowTo(float x) {
    arrow->SetAnchoredPosition({x, 0});
    tw.Step();
  }
  std::vector<std::string>& SlotLog(const char* tag) { return slots[tag]->GetComponent<Recorder>()->log; }
};

TEST_F(Sweep, EnterAndExitReachBothSidesInOrder) {
  // At -100 the arrow covers -110 to -90 and touches both 2x and 3x, so "enter 3x" comes before
  // the "exit 2x" logged at 0. At 300 it still overlaps 5x by 10 units, and the last exit comes at
  // 400.
  for (float x : {-500.f, -200.f, -100.f, 0.f, 100.f, 200.f, 300.f, 400.f}) MoveArrowTo(x);
  EXPECT_EQ(arrowLog->log, (std::vector<std::string>{"enter 2x", "enter 3x", "exit 2x", "enter 5x", "exit 3x",
                                                     "exit 5x"}));
  for (const char* tag : {"2x", "3x", "5x"})
    EXPECT_EQ(SlotLog(tag), (std::vector<std::string>{"enter Arrow", "exit Arrow"})) << tag;
  EXPECT_TRUE(arrowLog->duringFixedStep);
}

TEST_F(Sweep, OnlyPairsWithATriggerReport) {
  // Two slots pushed over each other: solid on solid says nothing.
  slots["3x"]->GetComponent<RectTransform>()->SetAnchoredPosition({-150, 0});
  tw.Step(2);
  EXPECT_TRUE(SlotLog("2x").empty());
  EXPECT_TRUE(SlotLog("3x").empty());
}

TEST_F(Sweep, HidingOrDisablingEndsTheContactWithAnExitToTheActiveSide) {
  // Jumps from -500 straight onto 3x, so 2x never appears in the log.
  MoveArrowTo(0);
  ASSERT_EQ(arrowLog->log, std::vector<std::string>{"enter 3x"});
  slots["3x"]->SetActive(false);
  tw.Step();
  EXPECT_EQ(arrowLog->log, (std::vector<std::string>{"enter 3x", "exit 3x"}));
  EXPECT_EQ(SlotLog("3x"), std::vector<std::string>{"enter Arrow"}) << "a hidden object hears nothing";
  // Showing the slot again over the unmoved arrow counts as a new contact and brings a second
  // enter.
  slots["3x"]->SetActive(true);
  tw.Step();
  EXPECT_EQ(arrowLog->log.back(), "enter 3x");
  // Disabling the arrow's collider: the slot hears the exit.
  arrow->GetComponent<BoxCollider2D>()->SetEnabled(false);
  tw.Step();
  EXPECT_EQ(SlotLog("3x").back(), "exit Arrow");
  arrow->GetComponent<BoxCollider2D>()->SetEnabled(true);
  tw.Step();
  EXPECT_EQ(SlotLog("3x").back(), "enter Arrow");
  // A disabled receiver component hears nothing; the others still do.
  arrowLog->SetEnabled(false);
  MoveArrowTo(-200);
  // The arrow has left 3x for 2x, but its last line is unchanged because its recorder is disabled.
  // The slot's own recorder still hears the enter.
  EXPECT_EQ(arrowLog->log.back(), "enter 3x");
  EXPECT_EQ(SlotLog("2x").back(), "enter Arrow");
}

TEST_F(Sweep, ADestroyedColliderEndsItsContactsSilently) {
  MoveArrowTo(0);
  // The map keeps its pointer to the destroyed slot, so nothing after this may use the "3x" entry.
  tw->Destroy(*slots["3x"]);
  tw.Step(3);
  // Unlike hiding, destroying sends the arrow no exit.
  EXPECT_EQ(arrowLog->log, std::vector<std::string>{"enter 3x"});
  MoveArrowTo(-200);
  EXPECT_EQ(arrowLog->log.back(), "enter 2x");
}

}  // namespace

// The box on screen: its own size or the widget's rect, moved by the offset,
// scaled (and mirrored) with the parents, in any order of corners.
TEST_F(Sweep, BoxBoundsFollowSizeOffsetAndScale) {
  struct Case {
    vec2 size, offset;
    vec3 parentScale;
    vec2 pivot;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}, {1, 1, 1}, {0.5f, 0.5f}},   // the widget's rect
      {{0, 0}, {10, -5}, {2, 1, 1}, {0, 1}},       // rect about a corner pivot, moved
      {{40, 60}, {0, 0}, {1, 1, 1}, {0.5f, 0.5f}}, // its own size
      {{40, 60}, {7, 3}, {-2, 0.5f, 1}, {0.2f, 0.5f}},  // mirrored parent
  };
  for (const Case& c : cases) {
    SceneObject& holder = tw->CreateObject("Holder", arrow->transform().parent());
    holder.AddComponent<RectTransform>().sizeDelta = {300, 300};
    holder.transform().SetLocalScale(c.parentScale);
    SceneObject& o = Make(holder, "Box", {80, 50}, 30);
    auto* rt = o.GetComponent<RectTransform>();
    rt->pivot = c.pivot;
    auto& box = o.AddComponent<BoxCollider2D>();
    box.size = c.size;
    box.offset = c.offset;
    const vec2 p = rt->ScreenPivot(), u = rt->ScreenScale();
    // A zero size stands for the widget's own rect, which is laid out about the pivot. Any other
    // size is centred on the pivot, wherever that lies in the widget.
    const Rect local = c.size == vec2(0) ? rt->rect() : Rect{-c.size * 0.5f, c.size * 0.5f};
    // The offset is added before scaling, so it stretches and flips with the parents. In the
    // mirrored case, at canvas scale 1, x runs from -13 to 27 and becomes 26 to -54 from the
    // pivot, so the two corners swap in x but not in y.
    const vec2 a = p + (local.min + c.offset) * u, b = p + (local.max + c.offset) * u;
    const Rect got = box.ScreenBounds();
    // Exact equality: the expected corners are computed in floats here, so even a rounding
    // difference in the collider's arithmetic would show.
    EXPECT_EQ(got.min, glm::min(a, b));
    EXPECT_EQ(got.max, glm::max(a, b));
    EXPECT_LT(got.min.x, got.max.x);
    // Holds for the first case only, where the box must match the drawn widget exactly.
    if (c.size == vec2(0) && c.offset == vec2(0)) {
      EXPECT_EQ(got.min, rt->ScreenRect().min);
      EXPECT_EQ(got.max, rt->ScreenRect().max);
    }
    tw->Destroy(holder);
  }
}
