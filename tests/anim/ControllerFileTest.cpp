// Controller files: malformed ones are clear content errors, and a scene
// names its animators' controllers.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/core/Paths.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestWorld;

namespace {

struct ControllerFiles : ::testing::Test {
  TempDir content;
  void SetUp() override {
    // Lets scene files name the Animator component by its type.
    RegisterAnimComponents();
    // The content directory is global to the process, so TearDown has to put the usual one back or
    // later tests would look in this deleted folder.
    Paths::SetContentDir(content.path());
  }
  void TearDown() override { Paths::SetContentDir(ZANDREL_CONTENT_DIR); }
  void Write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((content.path() / rel).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a test loads it.
    std::ofstream(content.path() / rel) << text;
  }
};

struct BadCase {
  const char* text;
  const char* message;  // the part after "FILE: "
};

// Each case is written to its own file, loaded by name, and must throw a ContentError whose text
// starts with the file's path and contains the expected place and reason.
TEST_F(ControllerFiles, MalformedFilesNameTheFileAndThePlace) {
  const BadCase cases[] = {
      {"{\"states\": [", "not valid JSON"},
      {"[]", "/: expected an object, got []"},
      {R"({"states": []})", "states: expected a list of at least one state"},
      {R"({"states": [{"name": "Idle"}], "layers": 2})", "/: unknown key 'layers'"},
      {R"({"states": [{"name": "Idle"}, {"name": "Idle"}]})", "states[1]: state 'Idle' clashes with state 'Idle'"},
      {R"({"states": [{"name": "Idle", "clip": "Run"}]})", "states[0] 'Idle': clip: no clip named 'Run'"},
      {R"({"states": [{"name": "Idle"}], "entry": "Walk"})", "entry: no state named 'Walk'"},
      {R"({"parameters": [{"name": "Go", "type": "int"}], "states": [{"name": "Idle"}]})",
       "parameters[0]: type: expected trigger, bool or float, got 'int'"},
      {R"({"states": [{"name": "Idle", "transitions": [{"to": "Nope", "exitTime": 1}]}]})",
       "states[0] 'Idle': transitions[0]: to: no state named 'Nope'"},
      {R"({"states": [{"name": "Idle", "transitions": [{"to": "Idle"}]}]})",
       "states[0] 'Idle': transitions[0]: a transition needs conditions or an exit time"},
      {R"({"states": [{"name": "Idle", "transitions": [{"to": "Idle", "conditions": [{"parameter": "Jump"}]}]}]})",
       "states[0] 'Idle': transitions[0]: conditions[0]: no parameter named 'Jump'"},
      {R"({"parameters": [{"name": "Go", "type": "trigger"}], "states": [{"name": "Idle"}],
          "anyState": [{"to": "Idle", "conditions": [{"parameter": "Go", "equals": false}]}]})",
       "anyState[0]: conditions[0]: trigger 'Go' takes no test"},
      {R"({"parameters": [{"name": "S", "type": "float"}], "states": [{"name": "Idle"}],
          "anyState": [{"to": "Idle", "conditions": [{"parameter": "S"}]}]})",
       "anyState[0]: conditions[0]: float 'S' needs greater or less"},
      {R"({"clips": {"Run": {"bones": {"Hips": {"rotation": [[0, 0, 0, 0], [0, 1, 0, 0]]}}}},
          "states": [{"name": "Idle"}]})",
       "clips 'Run': bones 'Hips': rotation[1]: key times must start at 0 or later and rise"},
      {R"({"clips": {"Run": {"bones": {"Hips": {"position": [[0, 0, 0]]}}}}, "states": [{"name": "Idle"}]})",
       "clips 'Run': bones 'Hips': position[0]: expected [time, x, y, z], got [0,0,0]"},
      {R"({"clips": {"Run": {"length": 0.5, "bones": {"Hips": {"rotation": [[0, 0, 0, 0], [1, 9, 0, 0]]}}}},
          "states": [{"name": "Idle"}]})",
       "clips 'Run': length: 0.500000 is shorter than its keys"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A file of its own per case: a rewritten file can keep its time stamp.
    const std::string name = "Bad" + std::to_string(n++);
    Write("animators/" + name + ".json", c.text);
    const std::string file = (content.path() / "animators" / (name + ".json")).string();
    try {
      AnimatorController::LoadNamed(name);
      // Reached only when a malformed file loads. It records a failure without leaving the loop,
      // so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can only match at the very start, so this tests that
      // the message begins with the path.
      EXPECT_EQ(what.rfind(file + ": ", 0), 0u) << what;
      // A match anywhere is enough, which leaves the wording around it free, such as what follows
      // "not valid JSON".
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

// The entry is the second state, so a controller that ignored "entry" and began with the first
// would be caught. Run leaves by exit time alone and needs no trigger.
const char* kGood = R"({"parameters": [{"name": "Go", "type": "trigger"}],
  "states": [{"name": "Rest"}, {"name": "Run", "transitions": [{"to": "Rest", "exitTime": 1}]}],
  "entry": "Run"})";

TEST_F(ControllerFiles, ASceneNamesTheControllerAndCopiesKeepIt) {
  Write("animators/Good.json", kGood);
  Write("scenes/s.json", R"({"objects": [{"name": "Char", "components": [
      {"type": "Animator", "controller": "Good", "speed": 2}]}]})");
  TestWorld tw(0.25);
  tw->LoadSceneNow("s");
  auto* a = tw->FindByName("Char")->GetComponent<Animator>();
  // The pointers are used further down, so a missing component or controller ends the test here.
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->controller(), nullptr);
  EXPECT_EQ(a->controller()->name, "Good");
  EXPECT_EQ(a->CurrentStateName(), "Run");
  // Two steps of 0.25 s at speed 2 make 1 s, just reaching the exit time of Run.
  tw.Step(2);  // speed 2: a second of state time
  EXPECT_EQ(a->CurrentStateName(), "Rest");

  // The original is in Rest by now, so finding the copy in Run shows that the current state is not
  // carried over, while the controller and the speed are.
  auto& copy = tw->Instantiate(*tw->FindByName("Char"));
  auto* b = copy.GetComponent<Animator>();
  // Compares pointers, not contents: both animators share the same loaded controller.
  EXPECT_EQ(b->controller(), a->controller());  // one controller per file
  EXPECT_EQ(b->CurrentStateName(), "Run");      // a copy starts at the entry
  EXPECT_FLOAT_EQ(b->speed, 2);
}

TEST_F(ControllerFiles, ASceneWithABadControllerFailsAtTheField) {
  Write("animators/Broken.json", R"({"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]})");
  // One controller exists but is malformed, the other is never written. Both must fail the scene
  // load.
  const std::pair<const char*, const char*> cases[] = {
      {"Broken", "Broken.json: states[0] 'A': transitions[0]: to: no state named 'B'"},
      {"Missing", "Missing.json: cannot open the file"},
  };
  for (auto& [name, message] : cases) {
    Write("scenes/s.json", std::string(R"({"objects": [{"name": "Char", "components": [
        {"type": "Animator", "controller": ")") + name + "\"}]}]}");
    // A new world per case, so an object left by one case cannot affect the check at the end of
    // the next.
    TestWorld tw;
    try {
      tw->LoadSceneNow("s");
      ADD_FAILURE() << name << " loaded";
    } catch (const ContentError& e) {
      const std::string what = e.what();
      // The message puts the scene file, the object's path and the field first; the controller's
      // own error is looked for separately.
      EXPECT_NE(what.find("s.json: /Char: Animator.controller: "), std::string::npos) << what;
      EXPECT_NE(what.find(message), std::string::npos) << what;
    }
    EXPECT_EQ(tw->FindByName("Char"), nullptr);  // nothing half-built stays
  }
}

}  // namespace
