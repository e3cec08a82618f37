// Touch phases built from queued events, key-down, and pointer capture.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Frames of 0.1 s: frame k (from 1) polls the events due by (k - 1) * 0.1.
constexpr double kDt = 0.1;

const char* PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  // Reached only by a value outside the cases above.
  return "?";
}

// "" for no touch, else each touch as "id:Phase@x,y" joined by spaces.
std::string Describe(const Input& in) {
  std::ostringstream s;
  for (int i = 0; i < in.touchCount(); ++i) {
    const Touch& t = in.GetTouch(i);
    if (i) s << ' ';
    s << t.fingerId << ':' << PhaseName(t.phase) << '@' << t.position.x << ',' << t.position.y;
  }
  return s.str();
}

// A world with an Input service fed by a script. The world holds the Input and the Input holds the
// script, so both raw pointers are good only as long as tw lives.
struct InputWorld {
  TestWorld tw{kDt};
  Input* input;
  ScriptedInputSource* script;
  InputWorld() {
    input = &tw->AddService(std::make_unique<Input>());
    auto s = std::make_unique<ScriptedInputSource>();
    // The pointer must be taken before the move, which leaves s null.
    script = s.get();
    input->SetSource(std::move(s));
  }
  // Describes the touches after each step. It goes on from the current frame: after two steps,
  // Run(4) returns frames 3 to 6.
  std::vector<std::string> Run(int frames) {
    std::vector<std::string> out;
    for (int i = 0; i < frames; ++i) {
      tw.Step();
      out.push_back(Describe(*input));
    }
    return out;
  }
};

using Frames = std::vector<std::string>;

TEST(TouchPhases, FollowTheGestureFrameByFrame) {
  struct Case {
    const char* name;
    void (*script)(ScriptedInputSource&);
    Frames expected;
  };
  // Each expected entry is one frame. An event at 0.2 shows in the third, since frame 3 polls up
  // to 0.2. A finger changes phase at most once a frame, so extra events wait: a release at 0.11
  // and a press at 0.12 both arrive in frame 3, which shows Ended, and Began follows in frame 4.
  const Case cases[] = {
      {"press, hold, move, hold, release",
       [](ScriptedInputSource& s) { s.Down(0, {10, 10}).Move(0.2, {15, 10}).Up(0.4, {20, 10}); },
       {"0:Began@10,10", "0:Stationary@10,10", "0:Moved@15,10", "0:Stationary@15,10", "0:Ended@20,10", ""}},
      {"a move back to the frame's start position is stationary",
       [](ScriptedInputSource& s) { s.Down(0, {10, 10}).Move(0.15, {30, 10}).Move(0.18, {10, 10}).Up(0.3, {10, 10}); },
       {"0:Began@10,10", "0:Stationary@10,10", "0:Stationary@10,10", "0:Ended@10,10", ""}},
      {"moves in the press frame stay Began at the latest position",
       [](ScriptedInputSource& s) { s.Down(0.01, {1, 1}).Move(0.05, {4, 5}).Up(0.25, {4, 5}); },
       {"", "0:Began@4,5", "0:Stationary@4,5", "0:Ended@4,5", ""}},
      {"a tap inside one frame: Began, then Ended the next frame",
       [](ScriptedInputSource& s) { s.Tap(0.05, {7, 8}); },
       {"", "0:Began@7,8", "0:Ended@7,8", ""}},
      {"two taps inside one frame are both seen, in order",
       [](ScriptedInputSource& s) { s.Tap(0.02, {1, 1}).Tap(0.04, {2, 2}); },
       {"", "0:Began@1,1", "0:Ended@1,1", "0:Began@2,2", "0:Ended@2,2", ""}},
      {"release and new press in one frame: Ended, then Began",
       [](ScriptedInputSource& s) { s.Down(0, {1, 1}).Up(0.11, {1, 1}).Down(0.12, {3, 3}).Up(0.3, {3, 3}); },
       {"0:Began@1,1", "0:Stationary@1,1", "0:Ended@1,1", "0:Began@3,3", "0:Ended@3,3", ""}},
      {"cancel",
       [](ScriptedInputSource& s) { s.Down(0, {5, 5}).Cancel(0.1, {6, 5}); },
       {"0:Began@5,5", "0:Canceled@6,5", ""}},
      {"a second finger joins after the first",
       [](ScriptedInputSource& s) { s.Down(0, {1, 1}, 0).Down(0.1, {9, 9}, 1).Up(0.2, {1, 1}, 0).Up(0.3, {9, 9}, 1); },
       {"0:Began@1,1", "0:Stationary@1,1 1:Began@9,9", "0:Ended@1,1 1:Stationary@9,9", "1:Ended@9,9", ""}},
  };
  for (const Case& c : cases) {
    // A new world for each case, so script times count from zero and no touch is left over.
    InputWorld w;
    c.script(*w.script);
    // The length of the expected list sets how many frames run; its closing "" shows that the
    // touch is gone after Ended or Canceled.
    EXPECT_EQ(w.Run(static_cast<int>(c.expected.size())), c.expected) << c.name;
  }
}

TEST(TouchPhases, DeltaIsTheMoveSinceTheLastFrame) {
  InputWorld w;
  w.script->Down(0, {10, 10}).Move(0.12, {12, 10}).Move(0.15, {20, 13});
  // Frame 3 polls up to 0.2 and so takes both moves: from (10, 10) to (20, 13) the delta is (10,
  // 3), not just the last move's (8, 3).
  w.tw.Step(3);
  EXPECT_EQ(w.input->GetTouch(0).deltaPosition, vec2(10, 3));
  // With no event in frame 4 the delta falls back to zero though the finger is still down.
  w.tw.Step();
  EXPECT_EQ(w.input->GetTouch(0).deltaPosition, vec2(0, 0));
}

TEST(Keys, KeyDownHoldsForTheFrameItArrivesInOnly) {
  InputWorld w;
  // The key at 0.05 arrives in frame 2, which polls up to 0.1, and the one at 0.25 in frame 4.
  w.script->Key(0.05, 'a').Key(0.25, Keys::Escape);
  std::vector<std::pair<bool, bool>> seen;
  for (int i = 0; i < 4; ++i) {
    w.tw.Step();
    seen.emplace_back(w.input->GetKeyDown('a'), w.input->GetKeyDown(Keys::Escape));
  }
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {false, false}, {false, true}}));
}

// Captures presses left of x = 50, the way a button does.
struct LeftButton : PointerFilter {
  std::vector<std::string> log;
  // Logs each press it is offered, captured or not. The result decides the capture: x = 49 is
  // taken, x = 50 is left to the game.
  bool OnPointerDown(int p, vec2 pos) override {
    log.push_back("down");
    return pos.x < 50;
  }
  void OnPointerMove(int, vec2 pos) override { log.push_back("move"); }
  void OnPointerUp(int, vec2, bool cancelled) override { log.push_back(cancelled ? "cancel" : "up"); }
};

TEST(PointerCapture, ACapturedPointerNeverBecomesATouch) {
  InputWorld w;
  LeftButton button;
  w.input->AddFilter(&button);
  w.script->Tap(0.05, {10, 10})                           // captured inside one frame
      .Drag(0.3, {20, 20}, 0.6, {300, 20}, 3)             // captured, dragged off the button
      .Down(0.8, {100, 100}).Up(1.0, {100, 100})          // not captured: a touch
      .Down(1.1, {10, 10}, 2).Cancel(1.2, {10, 10}, 2);   // captured, cancelled
  const Frames frames = w.Run(15);
  for (int i = 0; i < 15; ++i) {
    // The free press at 0.8 arrives in frame 9, index 8, and its release at 1.0 in frame 11, index
    // 10. Every other frame must show no touch.
    if (i < 8 || i > 10) {
      EXPECT_EQ(frames[i], "") << "frame " << i + 1;
    }
  }
  EXPECT_EQ((Frames{frames[8], frames[9], frames[10]}),
            (Frames{"0:Began@100,100", "0:Stationary@100,100", "0:Ended@100,100"}));
  // By gesture: the tap gives down and up; the drag gives down, three moves and up, although it
  // ends at x = 300, outside the button; the free press gives a lone down, as its release is not
  // passed on; the last gives down and cancel.
  EXPECT_EQ(button.log, (std::vector<std::string>{"down", "up", "down", "move", "move", "move", "up", "down", "down",
                                                  "cancel"}));
}

TEST(PointerCapture, RemovingTheFilterMidGestureKeepsThePointerOutOfTheGame) {
  InputWorld w;
  LeftButton button;
  w.input->AddFilter(&button);
  w.script->Down(0, {10, 10}).Move(0.2, {20, 10}).Up(0.3, {20, 10}).Down(0.4, {10, 10});
  // Two frames poll up to 0.1, so the press is already captured when the filter goes.
  w.tw.Step(2);
  w.input->RemoveFilter(&button);
  const Frames after = w.Run(4);
  // The move and release at 0.2 and 0.3 give empty frames, because the capture lasts until the
  // finger lifts. The press at 0.4 finds no filter and becomes a touch, even at the same spot.
  EXPECT_EQ(after, (Frames{"", "", "0:Began@10,10", "0:Stationary@10,10"}));
  EXPECT_EQ(button.log, (std::vector<std::string>{"down"}));
}

}  // namespace
