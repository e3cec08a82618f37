// The animator's state machine: triggers, bools, floats, exit times,
// any-state transitions, cross-fades and the pose it writes.
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerLoader.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

std::shared_ptr<const AnimatorController> Parse(const std::string& text) {
  return AnimatorControllerLoader::FromJson(Json::parse(text), "Test", "Test.json");
}

// Two states and the parameters of every test below.
const char* kMachine = R"({
  "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Armed", "type": "bool"},
                 {"name": "Speed", "type": "float", "default": 0.25}, {"name": "Hit", "type": "trigger"}],
  "clips": {"Wave": {"length": 1, "bones": {"Arm": {"rotation": [[0, 0, 0, 0], [1, 90, 0, 0]]}}}},
  "states": [{"name": "Idle", "transitions": [%IDLE%]},
             {"name": "Moving", "clip": "Wave", "transitions": [%MOVING%]},
             {"name": "Hurt"}],
  "anyState": [%ANY%]})";

// Fills the three placeholders with transition lists. The numbers are the placeholders' lengths
// and must change with them. An empty argument leaves an empty list, and several transitions are
// passed as one string with commas between them.
std::string Machine(const std::string& idle, const std::string& moving = "", const std::string& any = "") {
  std::string s = kMachine;
  s.replace(s.find("%IDLE%"), 6, idle);
  s.replace(s.find("%MOVING%"), 8, moving);
  s.replace(s.find("%ANY%"), 5, any);
  return s;
}

// One character with an arm bone and an animator, in a world whose frames last 0.25 s. Four frames
// make a second, and the value is exact in binary, so the tests can compare summed times exactly.
struct AnimatorFixture : ::testing::Test {
  TestWorld tw{0.25};
  SceneObject* character = nullptr;
  Animator* animator = nullptr;

  // May be called again within a test. Each call adds a new character with fresh parameter values
  // and points the fields at it; the earlier ones stay in the world.
  void Make(const std::string& text) {
    character = &tw->CreateObject("Character");
    SceneObject& arm = tw->CreateObject("Arm", &character->transform());
    // The clip has no position keys, so a place away from the origin shows whether the pose
    // written later keeps the bone's own offset.
    arm.transform().SetLocalPosition({0.5f, 1.f, 0.f});
    animator = &character->AddComponent<Animator>();
    animator->SetController(Parse(text));
  }
};

using AnimatorTriggers = AnimatorFixture;

TEST_F(AnimatorTriggers, ATriggerFiresItsTransitionOnceAndIsConsumed) {
  Make(Machine(R"({"to": "Moving", "conditions": [{"parameter": "Go"}], "duration": 0})"));
  EXPECT_EQ(animator->CurrentStateName(), "Idle");
  animator->SetTrigger("Go");
  EXPECT_TRUE(animator->IsTriggerSet("Go"));
  tw.Step();
  EXPECT_EQ(animator->CurrentStateName(), "Moving");
  EXPECT_TRUE(animator->IsInState("Moving"));
  EXPECT_TRUE(animator->IsInState(Animator::StringToHash("Moving")));
  EXPECT_FALSE(animator->IsInState("Idle"));
  EXPECT_FALSE(animator->IsTriggerSet("Go"));

  // No transition uses it here: it waits, set, until reset.
  const int go = Animator::StringToHash("Go");
  // The hash and the name reach the same parameter, so the two forms can be mixed.
  animator->SetTrigger(go);
  tw.Step(3);
  EXPECT_TRUE(animator->IsTriggerSet(go));
  animator->ResetTrigger(go);
  EXPECT_FALSE(animator->IsTriggerSet(go));
}

TEST_F(AnimatorTriggers, ATriggerWaitsUntilTheRestOfItsConditionsHold) {
  Make(Machine(R"({"to": "Moving", "conditions": [{"parameter": "Go"}, {"parameter": "Armed"}], "duration": 0})"));
  animator->SetTrigger("Go");
  tw.Step(2);
  EXPECT_EQ(animator->CurrentStateName(), "Idle");
  // A transition that fails on another condition must not use up the trigger, or arming later
  // would come too late.
  EXPECT_TRUE(animator->IsTriggerSet("Go"));
  animator->SetBool("Armed", true);
  tw.Step();
  EXPECT_EQ(animator->CurrentStateName(), "Moving");
  EXPECT_FALSE(animator->IsTriggerSet("Go"));
  EXPECT_TRUE(animator->GetBool("Armed"));  // bools are never consumed
}

// Frames in which nothing could fire are not tried again until something
// they read changes: a value set to another value, or a jump to a state.
TEST_F(AnimatorTriggers, AStateThatWaitedFiresOnceAValueChangesOrItIsEnteredByPlay) {
  Make(Machine("", R"({"to": "Hurt", "conditions": [{"parameter": "Speed", "greater": 0.5}], "duration": 0})"));
  animator->SetFloat("Speed", 0.75f);
  tw.Step(2);  // Idle has no way out
  EXPECT_TRUE(animator->IsInState("Idle"));
  // Speed was last changed before the two idle frames, so only the entry into Moving can cause the
  // condition to be tried here.
  animator->Play("Moving");
  tw.Step();
  EXPECT_TRUE(animator->IsInState("Hurt"));

  animator->Play("Moving");
  // Play alone would lead straight to Hurt with Speed still at 0.75. Lowering it before the next
  // frame keeps the state in Moving.
  animator->SetFloat("Speed", 0.25f);
  for (int i = 0; i < 3; ++i) {
    animator->SetFloat("Speed", 0.25f);  // set every frame to what it was
    tw.Step();
  }
  EXPECT_TRUE(animator->IsInState("Moving"));
  animator->SetFloat("Speed", 0.6f);
  tw.Step();
  EXPECT_TRUE(animator->IsInState("Hurt"));
}

TEST_F(AnimatorTriggers, AnyStateTransitionsWinAndReenterOnlyWhenAllowed) {
  for (bool toSelf : {false, true}) {
    SCOPED_TRACE(toSelf);
    // The same machine is built with and without permission to re-enter Hurt, and each turn starts
    // with a new animator.
    Make(Machine(R"({"to": "Moving", "conditions": [{"parameter": "Go"}], "duration": 0})", "",
                 std::string(R"({"to": "Hurt", "conditions": [{"parameter": "Hit"}], "duration": 0,
                     "canTransitionToSelf": )") + (toSelf ? "true" : "false") + "}"));
    // Both set: the any-state transition is tried first.
    animator->SetTrigger("Go");
    animator->SetTrigger("Hit");
    tw.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Hurt");
    // The transition that lost keeps its trigger, and Hurt has no transition of its own that could
    // use it.
    EXPECT_TRUE(animator->IsTriggerSet("Go"));
    tw.Step(2);
    // The frame that enters a state leaves its time at 0, so two more frames give 2 x 0.25 = 0.5.
    EXPECT_DOUBLE_EQ(animator->CurrentStateTime(), 0.5);
    animator->SetTrigger("Hit");
    tw.Step();
    // When re-entry is allowed, Hit is consumed and the time starts again at 0. Otherwise the
    // trigger stays set and the time runs on to 0.5 + 0.25 = 0.75.
    EXPECT_EQ(animator->IsTriggerSet("Hit"), !toSelf);
    EXPECT_DOUBLE_EQ(animator->CurrentStateTime(), toSelf ? 0.0 : 0.75);
  }
}

struct ConditionCase {
  const char* condition;
  bool armed;
  float speed;
  bool moves;
};

TEST_F(AnimatorTriggers, BoolAndFloatConditions) {
  // Without "equals" a bool condition asks for true. The float comparisons are strict, so exactly
  // 0.5 is neither greater nor less than 0.5.
  const ConditionCase cases[] = {
      {R"({"parameter": "Armed"})", true, 0, true},
      {R"({"parameter": "Armed"})", false, 0, false},
      {R"({"parameter": "Armed", "equals": true})", true, 0, true},
      {R"({"parameter": "Armed", "equals": false})", false, 0, true},
      {R"({"parameter": "Armed", "equals": false})", true, 0, false},
      {R"({"parameter": "Speed", "greater": 0.5})", false, 0.6f, true},
      {R"({"parameter": "Speed", "greater": 0.5})", false, 0.5f, false},
      {R"({"parameter": "Speed", "less": 0.5})", false, 0.4f, true},
      {R"({"parameter": "Speed", "less": 0.5})", false, 0.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " armed " + std::to_string(c.armed) + " speed " +
                 std::to_string(c.speed));
    // A new animator for each case keeps values of the previous one out. Setting Armed to false
    // changes nothing then, so a condition that already holds must fire on the first frame.
    Make(Machine(std::string(R"({"to": "Moving", "duration": 0, "conditions": [)") + c.condition + "]}"));
    animator->SetBool("Armed", c.armed);
    animator->SetFloat("Speed", c.speed);
    tw.Step();
    EXPECT_EQ(animator->IsInState("Moving"), c.moves);
  }
}

TEST_F(AnimatorTriggers, DefaultsComeFromTheFileAndAMissingParameterWarnsOnce) {
  Make(Machine(R"({"to": "Moving", "conditions": [{"parameter": "Go"}]})"));
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.25f);
  EXPECT_FALSE(animator->GetBool("Armed"));
  animator->SetTrigger("Jump");
  animator->SetTrigger("Jump");
  // The name exists, so this gives the warning about the type and not the one about a missing
  // parameter. The trigger must stay unset, as checked below.
  animator->SetBool("Go", true);  // a trigger, not a bool
  EXPECT_EQ(tw.log().Count("Animator on /Character: no parameter 'Jump'"), 1);
  EXPECT_EQ(tw.log().Count("Animator on /Character: parameter 'Go' has another type"), 1);
  EXPECT_FALSE(animator->IsTriggerSet("Go"));
}

// A caller skips a set while the version and its own value stay the same:
// the version must move with every change of any value, and only then.
TEST_F(AnimatorTriggers, TheValuesVersionMovesWithEveryChangeOfAValue) {
  const std::string text = Machine(R"({"to": "Moving", "conditions": [{"parameter": "Go"}], "duration": 0})");
  Make(text);
  struct Case {
    const char* what;
    std::function<void()> act;
    bool moves;
  };
  // The order matters, as each case starts from what the previous one left. Setting Armed again
  // needs the change before it, the frame without a transition must come before Go is set, and the
  // consumed trigger needs the one set just above.
  const Case cases[] = {
      {"a bool set to its value", [&] { animator->SetBool("Armed", false); }, false},
      {"a bool set to another", [&] { animator->SetBool("Armed", true); }, true},
      {"and again to that", [&] { animator->SetBool("Armed", true); }, false},
      {"a float set to its value", [&] { animator->SetFloat("Speed", 0.25f); }, false},
      {"a float set to another", [&] { animator->SetFloat("Speed", 0.5f); }, true},
      {"a frame without a transition", [&] { tw.Step(); }, false},
      {"a parameter that is not there", [&] { animator->SetBool("Nope", true); }, false},
      {"a bool set as a trigger", [&] { animator->SetTrigger("Armed"); }, false},
      {"a trigger set", [&] { animator->SetTrigger("Go"); }, true},
      {"the trigger used by a transition", [&] { tw.Step(); }, true},
      {"a jump to a state", [&] { animator->Play("Idle"); }, false},
      {"an unset trigger reset", [&] { animator->ResetTrigger("Hit"); }, false},
      {"the same controller again", [&] { animator->SetController(animator->controller()); }, true},
      {"another controller", [&] { animator->SetController(Parse(text)); }, true},
  };
  for (const Case& c : cases) {
    const uint32_t before = animator->valuesVersion();
    const bool armed = animator->GetBool("Armed");
    const float speed = animator->GetFloat("Speed");
    c.act();
    // Zero is never a valid version, so a caller can start from 0 and be sure that its first
    // comparison differs.
    EXPECT_NE(animator->valuesVersion(), 0u) << c.what;
    EXPECT_EQ(animator->valuesVersion() != before, c.moves) << c.what;
    // This is the promise a caller relies on: an equal version means equal values.
    if (animator->valuesVersion() == before) {
      EXPECT_EQ(animator->GetBool("Armed"), armed) << c.what;
      EXPECT_EQ(animator->GetFloat("Speed"), speed) << c.what;
    }
  }
  // After a reset the values are the defaults again: a value set before is not assumed.
  EXPECT_FALSE(animator->GetBool("Armed"));
}

using AnimatorTiming = AnimatorFixture;

TEST_F(AnimatorTiming, ExitTimeCountsInLengthsOfTheClip) {
  // Moving's clip is 1 s long; 1.5 lengths is 1.5 s; frames are 0.25 s.
  Make(Machine(R"({"to": "Moving", "conditions": [{"parameter": "Go"}], "duration": 0})",
               R"({"to": "Idle", "exitTime": 1.5, "duration": 0})"));
  animator->SetTrigger("Go");
  tw.Step();
  ASSERT_TRUE(animator->IsInState("Moving"));
  // Entering Moving left its time at 0, so five frames reach 1.25 s, short of 1.5, and the sixth
  // reaches it. The normalized time goes on past 1 and does not wrap at the end of the clip.
  tw.Step(5);
  EXPECT_TRUE(animator->IsInState("Moving"));
  EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1.25f);
  tw.Step();
  EXPECT_TRUE(animator->IsInState("Idle"));
}

// A state waiting on exit times is not tried again until the nearest one
// comes due or a value changes; each case must still leave on the frame a
// try every frame would.
// Each state runs at its own speed, whichever way it was entered: the
// entry, a transition, Play, a new controller.
TEST_F(AnimatorTiming, EachStateRunsAtItsOwnSpeed) {
  const char* kSpeeds = R"({
    "parameters": [{"name": "Go", "type": "trigger"}],
    "states": [{"name": "Idle", "speed": 0.5, "transitions": [{"to": "Moving", "conditions": [{"parameter": "Go"}],
                                                              "duration": 0}]},
               {"name": "Moving", "speed": 2}, {"name": "Hurt", "speed": 3}]})";
  // None of these states has a clip; their normalized time counts as if the length were 1 s.
  Make(kSpeeds);
  tw.Step();
  EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.125f);  // 0.25 s at 0.5
  animator->SetTrigger("Go");
  tw.Step();
  ASSERT_TRUE(animator->IsInState("Moving"));
  tw.Step();
  // The transition's own frame left the time at 0, and one frame at speed 2 gives 0.25 x 2 = 0.5.
  EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.5f);
  animator->Play("Hurt");
  tw.Step();
  // Play happens between frames, so the very next frame already advances the new state: 0.25 x 3 =
  // 0.75.
  EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.75f);
  animator->SetController(Parse(kSpeeds));
  tw.Step();
  EXPECT_TRUE(animator->IsInState("Idle"));
  // The new controller starts over in its entry state at that state's speed of 0.5, not at the 3
  // that Hurt was running with.
  EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.125f);
}

TEST_F(AnimatorTiming, WaitingForAnExitTimeLeavesOnTheSameFrame) {
  const struct {
    const char* name;
    int armAt, disarmAt;  // before which frame in Moving; -1: never
    // The frame in Moving on which the state is left. The clip lasts 1 s and a frame 0.25 s, so
    // exit time 0.5 is due on frame 2 and exit time 2 on frame 8.
    int leavesAt;
    const char* to;
  } cases[] = {
      {"never armed: the plain exit at 2 lengths", -1, -1, 8, "Idle"},
      {"armed early: fires when 0.5 comes due", 1, -1, 2, "Hurt"},
      {"armed once 0.5 has passed: fires at once", 5, -1, 5, "Hurt"},
      {"armed and disarmed before 0.5", 1, 2, 8, "Idle"},
      {"armed after the plain exit was due", 9, -1, 8, "Idle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The armed exit is listed before the plain one. Waiting for it must neither delay the plain
    // exit on frame 8 nor miss a change of Armed after frame 2.
    Make(Machine(R"({"to": "Moving", "conditions": [{"parameter": "Go"}], "duration": 0})",
                 R"({"to": "Hurt", "exitTime": 0.5, "conditions": [{"parameter": "Armed"}], "duration": 0},
                    {"to": "Idle", "exitTime": 2, "duration": 0})"));
    animator->SetTrigger("Go");
    tw.Step();
    ASSERT_TRUE(animator->IsInState("Moving"));
    int left = -1;
    // Stops at the first frame outside Moving, so arming on frame 9 is never reached once the
    // plain exit has fired on 8. If nothing fires, left stays -1 and the check fails.
    for (int f = 1; f <= 10 && left < 0; ++f) {
      if (f == c.armAt) animator->SetBool("Armed", true);
      if (f == c.disarmAt) animator->SetBool("Armed", false);
      tw.Step();
      if (!animator->IsInState("Moving")) left = f;
    }
    EXPECT_EQ(left, c.leavesAt);
    EXPECT_EQ(animator->CurrentStateName(), c.to);
  }
}

TEST_F(AnimatorTiming, ScaledClockByDefaultRealClockOnRequest) {
  for (bool unscaled : {false, true}) {
    Make(Machine(R"({"to": "Moving", "conditions": [{"parameter": "Go"}]})"));
    animator->unscaledTime = unscaled;
    tw->time().SetTimeScale(0.5);
    tw.Step(2);
    // The trigger is never set, so Idle just runs: two frames are 0.5 s of real time, or 0.25 s at
    // half scale.
    EXPECT_DOUBLE_EQ(animator->CurrentStateTime(), unscaled ? 0.5 : 0.25);
    tw->time().SetTimeScale(1);
  }
}

TEST_F(AnimatorTiming, ACrossFadeBlendsFromThePoseItLeaves) {
  // Moving holds the arm at 90 degrees about x from 1 s on; Hurt has no clip (rest).
  Make(Machine(R"({"to": "Moving", "conditions": [{"parameter": "Go"}], "duration": 0})", "",
               R"({"to": "Hurt", "conditions": [{"parameter": "Hit"}], "duration": 1})"));
  Transform& arm = character->FindInHierarchy("Arm")->transform();
  animator->SetTrigger("Go");
  // The first frame enters Moving at time 0 and the other four bring it to the clip's last key.
  tw.Step(5);  // 1 s into Moving
  EXPECT_NEAR(arm.localEulerAngles().x, 90, 1e-3);
  animator->SetTrigger("Hit");
  tw.Step();  // the transition; the fade starts at the old pose
  EXPECT_TRUE(animator->IsInState("Hurt"));
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_NEAR(arm.localEulerAngles().x, 90, 1e-3);
  // The fade lasts 1 s and its first frame counted as 0, so two more frames make 0.5 s and the arm
  // is half way from 90 degrees to rest.
  tw.Step(2);  // half way
  EXPECT_NEAR(arm.localEulerAngles().x, 45, 1e-3);
  tw.Step(2);
  EXPECT_FALSE(animator->IsInTransition());
  // Back at rest, the bone has no rotation but keeps the position Make gave it.
  EXPECT_NEAR(glm::angle(arm.localRotation()), 0, 1e-4);
  EXPECT_NEAR(glm::length(arm.localPosition() - vec3(0.5f, 1.f, 0.f)), 0, 1e-6);
}

// Nobody sees the bones of a world that is not drawn: its animators run
// their states and fades as ever and leave the bones where they are.
TEST_F(AnimatorTiming, AnUndrawnWorldRunsTheStatesAndLeavesTheBones) {
  // Turned off before the character is made, so no pose is ever written to the arm until drawing
  // is turned on again.
  tw->SetDrawn(false);
  Make(Machine(R"({"to": "Moving", "conditions": [{"parameter": "Go"}], "duration": 0.5})"));
  Transform& arm = character->FindInHierarchy("Arm")->transform();
  animator->SetTrigger("Go");
  tw.Step();
  EXPECT_TRUE(animator->IsInState("Moving"));
  EXPECT_TRUE(animator->IsInTransition());
  // The fade of 0.5 s needs two frames after the entry; all four bring the state to the full
  // length of the clip.
  tw.Step(4);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1.f);
  // Compared exactly, since a bone that was never written still has its initial rotation.
  EXPECT_EQ(arm.localRotation(), quat(1, 0, 0, 0));
  tw->SetDrawn(true);
  tw.Step();
  // One drawn frame is enough to bring the bone to the state's current pose. The clip's last key
  // was reached while undrawn, and the pose holds there.
  EXPECT_NEAR(arm.localEulerAngles().x, 90, 1e-3);
}

TEST_F(AnimatorTiming, PlayJumpsWithoutAFadeAndUnknownStatesWarn) {
  Make(Machine(""));
  animator->Play("Moving");
  // No frame has run since Play, so the jump takes effect inside the call.
  EXPECT_TRUE(animator->IsInState("Moving"));
  EXPECT_FALSE(animator->IsInTransition());
  animator->Play("Nowhere");
  // An unknown name leaves the current state alone, and the warning counted below is the only one.
  EXPECT_TRUE(animator->IsInState("Moving"));
  EXPECT_EQ(tw.log().CountAt(LogLevel::Warning), 1);
}

TEST(AnimatorWithoutController, ReportsNoStateAndIgnoresParameters) {
  TestWorld tw;
  auto& o = tw->CreateObject("Lonely");
  auto& a = o.AddComponent<Animator>();
  a.SetTrigger("Grip");
  a.SetTrigger("Idle");
  tw.Step();
  EXPECT_EQ(a.CurrentStateName(), "");
  EXPECT_FALSE(a.IsInState("Idle"));
  EXPECT_EQ(tw.log().Count("Animator on /Lonely: no controller; parameter 'Grip' ignored"), 1);
  // Two different names are set, yet only the first is reported: the missing controller is warned
  // about once for the animator, not once for each parameter.
  EXPECT_EQ(tw.log().CountAt(LogLevel::Warning), 1);
}

}  // namespace
