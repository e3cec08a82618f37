// The frame order, the hook order and the object lifecycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

std::vector<std::string>* gTrace = nullptr;
void Note(const std::string& s) {
  if (gTrace) gTrace->push_back(s);
}

class Recorder : public Component {
 public:
  std::string id = "c";
  void Awake() override { Note(id + ".Awake"); }
  void OnEnable() override { Note(id + ".OnEnable"); }
  void Start() override { Note(id + ".Start"); }
  void Update() override { Note(id + ".Update"); }
  void LateUpdate() override { Note(id + ".LateUpdate"); }
  void OnDisable() override { Note(id + ".OnDisable"); }
  void OnDestroy() override { Note(id + ".OnDestroy"); }
};

class Stepper : public Service {
 public:
  void PollInput(World&) override { Note("input"); }
  void FixedStep(World&, double) override { Note("fixed"); }
  void AfterUpdate(World&) override { Note("tween"); }
  void AfterLateUpdate(World&) override { Note("rig"); }
  void Render(World&) override { Note("render"); }
};

class RoutineUser : public Component {
 public:
  void Start() override { StartRoutine(Run()); }
  Routine Run() {
    for (;;) {
      co_await NextFrame{};
      Note("routine");
      co_await EndOfFrame{};
      Note("endOfFrame");
    }
  }
};

struct TraceFixture : ::testing::Test {
  std::vector<std::string> trace;
  void SetUp() override { gTrace = &trace; }
  void TearDown() override { gTrace = nullptr; }
};

using FrameOrder = TraceFixture;

TEST_F(FrameOrder, OneFrameRunsEveryStageInOrder) {
  TestWorld tw(0.02);
  tw->AddService(std::make_unique<Stepper>());
  auto& o = tw->CreateObject("o");
  o.AddComponent<Recorder>();
  o.AddComponent<RoutineUser>();
  EXPECT_EQ(trace, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));  // at creation
  tw.Step(2);
  const std::vector<std::string> expected = {
      "c.Awake", "c.OnEnable",
      // frame 1: Start before the first fixed step and Update
      "input", "c.Start", "fixed", "c.Update", "tween", "c.LateUpdate", "rig", "render",
      // frame 2: the routine waited a frame, then the end of that frame
      "input", "fixed", "c.Update", "routine", "tween", "c.LateUpdate", "rig", "render", "endOfFrame"};
  EXPECT_EQ(trace, expected);
}

TEST_F(FrameOrder, ServicesRunInTheOrderOfTheirSlotsNotTheOrderAdded) {
  struct Slotted : Service {
    Slotted(ServiceSlot s, std::string n) : s_(s), n_(std::move(n)) {}
    ServiceSlot slot() const override { return s_; }
    void PollInput(World&) override { Note(n_ + ".input"); }
    void FixedStep(World&, double) override { Note(n_ + ".fixed"); }
    void AfterLateUpdate(World&) override { Note(n_ + ".late"); }
    ServiceSlot s_;
    std::string n_;
  };
  struct Tool : Slotted {
    Tool() : Slotted(ServiceSlot::Other, "tool") {}
  };
  struct Rig : Slotted {
    Rig() : Slotted(ServiceSlot::CameraRig, "rig") {}
  };
  struct Physics : Slotted {
    Physics() : Slotted(ServiceSlot::Physics, "3d") {}
  };
  struct Widgets : Slotted {
    Widgets() : Slotted(ServiceSlot::Widgets, "2d") {}
  };
  TestWorld tw(0.02);
  tw->AddService(std::make_unique<Tool>());
  tw->AddService(std::make_unique<Rig>());
  tw->AddService(std::make_unique<Physics>());
  tw->AddService(std::make_unique<Widgets>());
  tw.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"2d.input", "3d.input", "rig.input", "tool.input",  //
                                             "2d.fixed", "3d.fixed", "rig.fixed", "tool.fixed",  //
                                             "2d.late", "3d.late", "rig.late", "tool.late"}));
}

// The world stops calling the hooks a service leaves to the defaults; one
// added or replaced later still runs in its slot, and a replaced one never
// again.
TEST_F(FrameOrder, ServicesAddedOrReplacedLaterRunInTheirSlots) {
  struct Named : Service {
    Named(ServiceSlot s, std::string n) : s_(s), n_(std::move(n)) {}
    ServiceSlot slot() const override { return s_; }
    void PollInput(World&) override { Note(n_ + ".input"); }
    void EndOfFrame(World&) override { Note(n_ + ".end"); }
    ServiceSlot s_;
    std::string n_;
  };
  struct Rig : Named {
    explicit Rig(std::string n) : Named(ServiceSlot::CameraRig, std::move(n)) {}
  };
  struct Widgets : Named {
    Widgets() : Named(ServiceSlot::Widgets, "2d") {}
  };
  struct Quiet : Service {};
  TestWorld tw(0.02);
  tw->AddService(std::make_unique<Quiet>());
  tw->AddService(std::make_unique<Rig>("rig"));
  tw.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"rig.input", "rig.end"}));
  trace.clear();
  tw->AddService(std::make_unique<Widgets>());
  tw->AddService(std::make_unique<Rig>("new rig"));  // the first one is gone
  tw.Step(2);
  const std::vector<std::string> frame = {"2d.input", "new rig.input", "2d.end", "new rig.end"};
  std::vector<std::string> expected = frame;
  expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(trace, expected);
}

// A final service's hooks are called without the virtual lookup; any other
// goes through it, so a subclass added under its base's type keeps its own.
// Hooks left to the default are found and dropped either way.
TEST_F(FrameOrder, ServiceHooksReachTheOverridesOfTheObjectAdded) {
  struct Direct final : Service {
    void PollInput(World&) override { Note("direct.input"); }
    void Render(World&) override { Note("direct.render"); }
  };
  struct Base : Service {
    void Render(World&) override { Note("base.render"); }
  };
  struct Sub : Base {
    void Render(World&) override { Note("sub.render"); }
    void EndOfFrame(World&) override { Note("sub.end"); }
  };
  TestWorld tw(0.02);
  auto& direct = tw->AddService(std::make_unique<Direct>());
  tw->AddService<Base>(std::make_unique<Sub>());
  tw.Step(2);
  const std::vector<std::string> frame = {"direct.input", "direct.render", "sub.render", "sub.end"};
  std::vector<std::string> expected = frame;
  expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(direct.unusedHooks(), kFixedStepHook | kAfterUpdateHook | kAfterLateUpdateHook | kEndOfFrameHook);
  EXPECT_NE(tw->GetService<Base>(), nullptr);
}

// Hooks known to be a final type's own are kept without asking; the
// defaults of every kind of service are dropped after their first call, and
// the hooks after them in the frame still run, frame after frame.
TEST_F(FrameOrder, DroppedDefaultsLeaveTheOtherHooksInPlace) {
  struct Base : Service {
    void Render(World&) override { Note("base.render"); }
  };
  struct Leaf final : Base {
    void FixedStep(World&, double) override { Note("leaf.fixed"); }
    void Render(World&) override { Note("leaf.render"); }
  };
  struct Plain final : Service {
    void EndOfFrame(World&) override { Note("plain.end"); }
  };
  struct Virtual : Service {
    void PollInput(World&) override { Note("virtual.input"); }
    void AfterUpdate(World&) override { Note("virtual.tween"); }
  };
  TestWorld tw(0.02);
  auto& virt = tw->AddService(std::make_unique<Virtual>());
  auto& plain = tw->AddService(std::make_unique<Plain>());
  Base& leaf = tw->AddService<Base>(std::make_unique<Leaf>());
  tw.Step(3);
  const std::vector<std::string> frame = {"virtual.input", "leaf.fixed", "virtual.tween", "leaf.render", "plain.end"};
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(tw->GetService<Base>(), &leaf);
  EXPECT_EQ(leaf.unusedHooks(), kPollInputHook | kAfterUpdateHook | kAfterLateUpdateHook | kEndOfFrameHook);
  EXPECT_EQ(plain.unusedHooks(), kPollInputHook | kFixedStepHook | kAfterUpdateHook | kAfterLateUpdateHook | kRenderHook);
  EXPECT_EQ(virt.unusedHooks(), kFixedStepHook | kAfterLateUpdateHook | kRenderHook | kEndOfFrameHook);
}

TEST(FixedSteps, FollowTheScaledClockAndAreCappedPerFrame) {
  struct Counter : Service {
    int steps = 0;
    double last = 0;
    void FixedStep(World&, double dt) override { ++steps, last = dt; }
  };
  struct Case { double frameDt, scale; int frames, expectedSteps; double stepDt; };
  const Case cases[] = {
      {0.02, 1.0, 10, 10, 0.02},     // one step a frame
      {1.0 / 60, 1.0, 60, 50, 0.02}, // 1 s of game time
      {1.0 / 60, 0.05, 60, 50, 0.001},  // slow motion: 0.05 s at 0.001
      {1.0, 1.0, 1, 8, 0.02},        // a long frame runs at most 8
  };
  for (const auto& c : cases) {
    TestWorld tw(c.frameDt);
    auto& counter = tw->AddService(std::make_unique<Counter>());
    tw->time().SetTimeScale(c.scale);
    tw.Step(c.frames);
    EXPECT_EQ(counter.steps, c.expectedSteps) << c.frameDt << " x" << c.scale;
    EXPECT_DOUBLE_EQ(counter.last, c.stepDt);
  }
}

using Lifecycle = TraceFixture;

TEST_F(Lifecycle, InactiveObjectWakesWhenFirstActivated) {
  TestWorld tw;
  auto& parent = tw->CreateObject("parent");
  parent.SetActive(false);
  auto& child = tw->CreateObject("child", &parent.transform());
  child.AddComponent<Recorder>().id = "k";
  tw.Step();
  EXPECT_TRUE(trace.empty());
  EXPECT_FALSE(child.activeInHierarchy());
  parent.SetActive(true);
  tw.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"k.Awake", "k.OnEnable", "k.Start", "k.Update", "k.LateUpdate"}));
  trace.clear();
  parent.SetActive(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"k.OnDisable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
  TestWorld tw;
  auto& a = tw->CreateObject("a");
  auto& child = tw->CreateObject("child", &a.transform());
  child.AddComponent<Recorder>().id = "child";
  struct Killer : Component {
    Ref<SceneObject> victim;
    bool sawVictimAfterDestroy = false;
    void Update() override {
      if (!victim) return;
      world().Destroy(*victim);
      sawVictimAfterDestroy = victim.get() != nullptr;  // still there this frame
    }
  };
  auto& killer = tw->CreateObject("killer").AddComponent<Killer>();
  killer.victim = &a;
  Ref<SceneObject> childRef(&child);
  tw.Step();
  EXPECT_TRUE(killer.sawVictimAfterDestroy);
  EXPECT_FALSE(childRef);  // gone with its parent at the end of the frame
  EXPECT_EQ(tw->FindByName("child"), nullptr);
  const std::vector<std::string> tail(trace.end() - 2, trace.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"child.OnDisable", "child.OnDestroy"}));
}

TEST(Search, DepthFirstByNameIncludesSelfAndInactive) {
  TestWorld tw;
  auto& root = tw->CreateObject("Level");
  auto& a = tw->CreateObject("A", &root.transform());
  auto& hidden = tw->CreateObject("Target", &a.transform());
  hidden.SetActive(false);
  a.SetActive(false);
  auto& b = tw->CreateObject("B", &root.transform());
  tw->CreateObject("Target", &b.transform());
  EXPECT_EQ(root.FindInHierarchy("Level"), &root);
  EXPECT_EQ(root.FindInHierarchy("Target"), &hidden);  // first in depth-first order
  EXPECT_EQ(b.FindInHierarchy("A"), nullptr);
  EXPECT_EQ(root.FindInHierarchy("missing"), nullptr);
}

TEST(Search, FindObjectOfTypeSkipsInactiveAndDisabled) {
  TestWorld tw;
  auto& off = tw->CreateObject("off");
  auto& r1 = off.AddComponent<Recorder>();
  off.SetActive(false);
  auto& on = tw->CreateObject("on");
  auto& r2 = on.AddComponent<Recorder>();
  r2.SetEnabled(false);
  EXPECT_EQ(tw->FindObjectOfType<Recorder>(), nullptr);
  r2.SetEnabled(true);
  EXPECT_EQ(tw->FindObjectOfType<Recorder>(), &r2);
  (void)r1;
}

}  // namespace

namespace {

// The frame loop walks only types with hooks of their own; a registered type
// must never lose an Update it has, even one it inherits from a middle base.
struct Counts : Component {
  int updates = 0, lates = 0;
};
struct UpdatesItself : Counts {
  void Update() override { ++updates; }
};
struct InheritsUpdate : UpdatesItself {};
struct LateOnly : Counts {
  void LateUpdate() override { ++lates; }
};
struct NoHooks : Counts {
  void Start() override { ++lates; }  // Start still runs
};

TEST(FrameLoop, RegisteredTypesKeepEveryHookTheyHave) {
  auto& r = ComponentRegistry::Global();
  r.Add<UpdatesItself>("Tests.UpdatesItself");
  r.Add<InheritsUpdate>("Tests.InheritsUpdate");
  r.Add<LateOnly>("Tests.LateOnly");
  r.Add<NoHooks>("Tests.NoHooks");
  TestWorld tw;
  auto& o = tw->CreateObject("o");
  auto& a = o.AddComponent<UpdatesItself>();
  auto& b = o.AddComponent<InheritsUpdate>();
  auto& c = o.AddComponent<LateOnly>();
  auto& d = o.AddComponent<NoHooks>();
  tw.Step(3);
  EXPECT_EQ(a.updates, 3);
  EXPECT_EQ(b.updates, 3);
  EXPECT_EQ(c.lates, 3);
  EXPECT_EQ(d.lates, 1);
  ASSERT_NE(a.type(), nullptr);
  EXPECT_TRUE(a.type()->updates);
  EXPECT_TRUE(b.type()->updates);
  EXPECT_FALSE(c.type()->updates);
  EXPECT_TRUE(c.type()->lateUpdates);
  EXPECT_FALSE(d.type()->updates || d.type()->lateUpdates);
}

// A registered type's hooks are called without the virtual lookup only on
// components of exactly that type: a subclass (unregistered, or made by a
// factory registered under its base's name) still gets its own hooks.
struct Base : Counts {
  void Update() override { updates += 1; }
  void LateUpdate() override { lates += 1; }
};
struct Sub : Base {
  void Update() override { updates += 100; }
  void LateUpdate() override { lates += 100; }
};

TEST(FrameLoop, DirectCallsReachOnlyTheExactType) {
  auto& r = ComponentRegistry::Global();
  r.Add<Base>("Tests.Base");
  TestWorld tw;
  auto& plain = tw->CreateObject("plain").AddComponent<Base>();
  auto& sub = tw->CreateObject("sub").AddComponent<Sub>();
  // A copy is made by its original's registered factory: make that one build a Sub.
  ComponentType subFactory = *r.Find("Tests.Base");
  subFactory.create = [] { return std::make_unique<Sub>(); };
  r.Add(subFactory);
  auto* copy = tw->Instantiate(plain.gameObject()).GetComponent<Sub>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->type(), r.Find("Tests.Base"));
  tw.Step(2);
  EXPECT_EQ(plain.updates, 2);
  EXPECT_EQ(plain.lates, 2);
  EXPECT_EQ(sub.updates, 200);
  EXPECT_EQ(sub.lates, 200);
  EXPECT_EQ(copy->updates, 200);
  EXPECT_EQ(copy->lates, 200);
  r.Add<Base>("Tests.Base");
}

}  // namespace

namespace {

struct Shown : Component {};
struct ShownToo : Shown {};
struct Other : Component {};

// The per-type lists follow enabling, activation and destruction, keep
// creation order, and stay valid while more lists are made.
TEST(EnabledLists, FollowEnableActiveAndDestroyInCreationOrder) {
  TestWorld tw;
  auto& a = tw->CreateObject("a").AddComponent<Shown>();
  auto& hidden = tw->CreateObject("hidden");
  hidden.SetActive(false);
  auto& h = hidden.AddComponent<ShownToo>();
  auto& b = tw->CreateObject("b").AddComponent<ShownToo>();
  tw->CreateObject("o").AddComponent<Other>();
  const auto shown = tw->Enabled<Shown>();
  const auto others = tw->Enabled<Other>();  // a second list: the first stays valid
  auto names = [&] {
    std::vector<std::string> out;
    for (Shown* s : shown) out.push_back(s->name());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(others.size(), 1u);
  a.SetEnabled(false);
  hidden.SetActive(true);
  EXPECT_EQ(names(), (std::vector<std::string>{"hidden", "b"}));
  a.SetEnabled(true);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "hidden", "b"}));  // back in its place
  tw->Destroy(b.gameObject());
  tw.Step();
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "hidden"}));
  (void)h;
}

// A registered type answers for its class once; a component its factory made
// of another class, or one made after the name was given to another class,
// is in the lists its own class belongs in.
TEST(EnabledLists, RegisteredTypesListWhatTheirComponentsAre) {
  auto& r = ComponentRegistry::Global();
  r.Add<Other>("Tests.Listed");
  r.Add<ShownToo>("Tests.ListedToo");
  ComponentType odd = *r.Find("Tests.Listed");  // the name and class of Other, a factory of ShownToo
  odd.create = [] { return std::make_unique<ShownToo>(); };
  r.Add(odd);
  TestWorld tw;
  const auto shown = tw->Enabled<Shown>();
  const auto others = tw->Enabled<Other>();
  Component* other = &tw->CreateObject("other").AddComponent<Other>();
  Component* too = &tw->CreateObject("too").AddComponent<ShownToo>();
  // A copy is made by the original's factory: a ShownToo under Other's type.
  Component* made = tw->Instantiate(other->gameObject()).components().front().get();
  ASSERT_EQ(made->type(), r.Find("Tests.Listed"));
  r.Add<Shown>("Tests.Listed");  // the name now stands for Shown
  Component* shownNow = &tw->CreateObject("shownNow").AddComponent<Shown>();
  ASSERT_EQ(shownNow->type(), r.Find("Tests.Listed"));
  Component* otherAgain = &tw->CreateObject("otherAgain").AddComponent<Other>();
  auto has = [](const auto& list, Component* c) {
    for (auto* x : list)
      if (x == c) return true;
    return false;
  };
  struct Case { Component* c; bool isShown, isOther; };
  for (const Case& k : {Case{other, false, true}, Case{too, true, false}, Case{made, true, false},
                        Case{shownNow, true, false}, Case{otherAgain, false, true}}) {
    SCOPED_TRACE(k.c->gameObject().name());
    EXPECT_EQ(has(shown, k.c), k.isShown);
    EXPECT_EQ(has(others, k.c), k.isOther);
  }
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(others.size(), 2u);
}

}  // namespace

namespace {

// Changes made while the frame walks its components take effect as a walk
// over every component in creation order would see them: one behind the
// walker is called this frame, one before it from the next; a disabled,
// destroyed or idle one is not called; one made during the walk waits for
// its Start next frame.
struct Napper : Component {
  std::string id;
  void Start() override { Note(id + ".Start"); }
  void Update() override { Note(id + ".Update"); }
  void LateUpdate() override { Note(id + ".LateUpdate"); }
  void OnEnable() override { Note(id + ".OnEnable"); }
  void OnDisable() override { Note(id + ".OnDisable"); }
  void OnDestroy() override { Note(id + ".OnDestroy"); }
  void Nap(bool on) { SetIdle(on); }
};
struct Driver : Component {
  std::function<void()> act;
  void Update() override {
    if (act) std::exchange(act, nullptr)();
  }
};

using WalkChanges = TraceFixture;

TEST_F(WalkChanges, TakeEffectAsInCreationOrder) {
  struct Case {
    const char* what;
    std::function<void(World&, Napper& x, Napper& y)> act;  // in the driver's Update, between x and y
    std::vector<std::string> frame, next;
  };
  const std::vector<std::string> both = {"x.Update", "y.Update", "x.LateUpdate", "y.LateUpdate"};
  const Case cases[] = {
      {"disable the one behind", [](World&, Napper&, Napper& y) { y.SetEnabled(false); },
       {"x.Update", "y.OnDisable", "x.LateUpdate"}, {"x.Update", "x.LateUpdate"}},
      {"disable the one before", [](World&, Napper& x, Napper&) { x.SetEnabled(false); },
       {"x.Update", "x.OnDisable", "y.Update", "y.LateUpdate"}, {"y.Update", "y.LateUpdate"}},
      {"destroy the one behind", [](World& w, Napper&, Napper& y) { w.Destroy(y.gameObject()); },
       {"x.Update", "x.LateUpdate", "y.OnDisable", "y.OnDestroy"}, {"x.Update", "x.LateUpdate"}},
      {"deactivate and reactivate the one behind",
       [](World&, Napper&, Napper& y) {
         y.gameObject().SetActive(false);
         y.gameObject().SetActive(true);
       },
       {"x.Update", "y.OnDisable", "y.OnEnable", "y.Update", "x.LateUpdate", "y.LateUpdate"}, both},
      {"idle the one behind", [](World&, Napper&, Napper& y) { y.Nap(true); }, {"x.Update", "x.LateUpdate"},
       {"x.Update", "x.LateUpdate"}},
      {"idle the one before", [](World&, Napper& x, Napper&) { x.Nap(true); }, {"x.Update", "y.Update", "y.LateUpdate"},
       {"y.Update", "y.LateUpdate"}},
      {"make one",
       [](World& w, Napper&, Napper&) {
         auto& z = w.CreateObject("z");
         z.SetActive(false);  // named before it wakes
         z.AddComponent<Napper>().id = "z";
         z.SetActive(true);
       },
       {"x.Update", "z.OnEnable", "y.Update", "x.LateUpdate", "y.LateUpdate"},
       {"z.Start", "x.Update", "y.Update", "z.Update", "x.LateUpdate", "y.LateUpdate", "z.LateUpdate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld tw;
    auto& x = tw->CreateObject("x").AddComponent<Napper>();
    x.id = "x";
    auto& driver = tw->CreateObject("driver").AddComponent<Driver>();
    auto& y = tw->CreateObject("y").AddComponent<Napper>();
    y.id = "y";
    tw.Step();
    trace.clear();
    driver.act = [&] { c.act(tw.world(), x, y); };
    tw.Step();
    EXPECT_EQ(trace, c.frame);
    trace.clear();
    tw.Step();
    EXPECT_EQ(trace, c.next);
  }
}

// Woken again, an idle one is called from the next walk that reaches it:
// this frame if the waker comes before it, else the next; so is one enabled
// again.
TEST_F(WalkChanges, WakingOrEnablingComesIntoTheWalkInOrder) {
  for (bool wake : {true, false}) {
    SCOPED_TRACE(wake ? "woken" : "enabled");
    TestWorld tw;
    auto& x = tw->CreateObject("x").AddComponent<Napper>();
    x.id = "x";
    auto& driver = tw->CreateObject("driver").AddComponent<Driver>();
    auto& y = tw->CreateObject("y").AddComponent<Napper>();
    y.id = "y";
    tw.Step();
    for (Napper* n : {&x, &y}) wake ? n->Nap(true) : n->SetEnabled(false);
    tw.Step();
    trace.clear();
    driver.act = [&] {
      for (Napper* n : {&x, &y}) wake ? n->Nap(false) : n->SetEnabled(true);
    };
    tw.Step();
    std::vector<std::string> expected = {"y.Update", "x.LateUpdate", "y.LateUpdate"};
    if (!wake) expected.insert(expected.begin(), {"x.OnEnable", "y.OnEnable"});
    EXPECT_EQ(trace, expected);
  }
}

// A component enabled by another's Start starts in the same pass if it comes
// later in creation order, else in the pass before Update of that frame;
// one disabled by an earlier Start waits, and starts once enabled again.
TEST_F(WalkChanges, StartsFollowEnablingInCreationOrder) {
  TestWorld tw;
  struct Starter : Component {
    std::function<void()> act;
    void Start() override {
      Note("s.Start");
      if (act) act();
    }
  };
  auto& a = tw->CreateObject("a").AddComponent<Napper>();
  a.id = "a";
  auto& s = tw->CreateObject("s").AddComponent<Starter>();
  auto& b = tw->CreateObject("b").AddComponent<Napper>();
  b.id = "b";
  auto& c = tw->CreateObject("c").AddComponent<Napper>();
  c.id = "c";
  a.SetEnabled(false);
  b.SetEnabled(false);
  s.act = [&] {
    a.SetEnabled(true);
    b.SetEnabled(true);
    c.SetEnabled(false);
  };
  trace.clear();
  tw.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"s.Start", "a.OnEnable", "b.OnEnable", "c.OnDisable", "b.Start",
                                             "a.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
  trace.clear();
  c.SetEnabled(true);
  tw.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"c.OnEnable", "c.Start", "a.Update", "b.Update", "c.Update",
                                             "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
}

}  // namespace
