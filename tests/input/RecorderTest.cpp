// Recording a run, writing and reading the file, and playing it back.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/ContentError.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/RecordedInputSource.h"
#include "engine/input/ScriptedInputSource.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestWorld;

namespace {

// The touch and key state of each frame, as one line per frame.
std::vector<std::string> Trace(std::unique_ptr<InputSource> source, int frames, InputRecorder* recorder = nullptr) {
  TestWorld tw(1.0 / 60.0);
  Input& in = tw->AddService(std::make_unique<Input>());
  in.SetSource(std::move(source));
  // Null is passed on as it is when the run should leave no recording, as in playback.
  in.SetRecorder(recorder);
  std::vector<std::string> out;
  for (int f = 0; f < frames; ++f) {
    tw.Step();
    std::string line;
    for (int i = 0; i < in.touchCount(); ++i) {
      const Touch& t = in.GetTouch(i);
      line += std::to_string(t.fingerId) + ":" + std::to_string(static_cast<int>(t.phase)) + "@" +
              std::to_string(t.position.x) + "," + std::to_string(t.position.y) + " ";
    }
    if (in.GetKeyDown(Keys::Space)) line += "space";
    // Frames without input add an empty line, so each index stands for one frame and an event that
    // moves by a single frame makes two traces differ.
    out.push_back(line);
  }
  return out;
}

std::unique_ptr<ScriptedInputSource> SampleScript() {
  auto s = std::make_unique<ScriptedInputSource>();
  s->Tap(0.1, {100.25f, 200.5f})
      .Drag(0.3, {10, 10}, 0.9, {123.456f, 78.9f}, 7)
      .Key(0.5, Keys::Space)
      .Down(1.0, {1, 2}, 3)
      .Cancel(1.2, {1, 2}, 3);
  return s;
}

TEST(InputRecorder, RecordsEveryPolledEventAndPlaysTheRunBackFrameForFrame) {
  TempDir dir;
  const auto file = dir.path() / "run.input.json";
  InputRecorder rec;
  // 90 frames at 1/60 s cover 1.5 s, past the script's last event time of 1.2 s; a shorter run
  // would leave events unpolled and break the count below.
  const auto original = Trace(SampleScript(), 90, &rec);
  // The first script was moved into the run, so a fresh one supplies the expected count.
  EXPECT_EQ(rec.events().size(), SampleScript()->timeline().size());
  rec.Save(file);

  const auto loaded = InputRecorder::Load(file);
  EXPECT_EQ(loaded, rec.events());  // times and float positions exactly
  EXPECT_EQ(Trace(std::make_unique<RecordedInputSource>(file), 90), original);
}

TEST(InputRecorder, RecordedTimesAreThePollTimes) {
  InputRecorder rec;
  auto s = std::make_unique<ScriptedInputSource>();
  // Frames poll at 0, 1/60, 2/60 and so on: 4/60 s is 0.0667, still before 0.07, and 5/60 s is
  // 0.0833, the first poll past it. The recording must hold 0.0833, not the scripted 0.07.
  s->Key(0.07, 'x');  // first polled by the sixth frame, at 5/60 s
  Trace(std::move(s), 8, &rec);
  ASSERT_EQ(rec.events().size(), 1u);
  EXPECT_NEAR(rec.events()[0].time, 5.0 / 60.0, 1e-12);
}

TEST(InputRecorder, ABadOrForeignFileIsAClearError) {
  // Each text goes wrong at one point, from the syntax through format, version and list to a
  // single event, so the message shows which check refused it.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"{not json", "not valid JSON"},
      {R"({"name": "a scene", "objects": []})", "not an input recording"},
      {R"({"format": "zandrel-input", "version": 2, "events": []})", "version 2 is not readable"},
      {R"({"format": "zandrel-input", "version": 1})", "\"events\" must be a list"},
      {R"({"format": "zandrel-input", "version": 1, "events": [{"t": 0, "kind": "jump"}]})", "event 0: unknown"},
      {R"({"format": "zandrel-input", "version": 1, "events": [{"t": 0, "kind": "down", "pointer": 0, "x": 1}]})",
       "event 0: \"y\" must be a number"},
      {R"({"format": "zandrel-input", "version": 1, "events": [{"t": 1, "kind": "key", "key": 5},
          {"t": 0.5, "kind": "key", "key": 5}]})",
       "event 1 is earlier"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const auto file = dir.path() / "bad.json";
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before it is read. The next case overwrites the same file.
    std::ofstream(file) << c.text;
    try {
      RecordedInputSource source(file);
      // Does not end the test, so the cases after an accepted file still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ContentError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(file.string()), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
  EXPECT_THROW(RecordedInputSource(dir.path() / "missing.json"), ContentError);
}

}  // namespace
