/*
 * Checks how hand-built SDL events become engine InputEvents, and how App runs without a window.
 * Small builders fill one SDL_Event each, Feed passes a list of them in order through one
 * SdlInputSource, and the tests compare the whole output list, so a missing, extra or reordered
 * event fails as surely as a wrong value. The source remembers held pointers and the quit request
 * between events, so the order in a list matters. The pixel size is set first, because positions
 * are worked out from it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/input/SdlInputSource.h"
#include "engine/platform/App.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;
using K = InputEvent::Kind;

// Motion and button events live in different members of the SDL_Event union, so the type decides
// which one is filled; button has no effect on a motion event. Coordinates are SDL's, from the top
// left.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// Finger positions are fractions of the window from the top left, not pixels. The default touch id
// only has to differ from SDL_MOUSE_TOUCHID, which marks touches SDL makes from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event Key(SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Calling this again with the same source continues from the state the earlier events left.
std::vector<InputEvent> Feed(SdlInputSource& s, std::initializer_list<SDL_Event> events) {
  std::vector<InputEvent> out;
  for (const SDL_Event& e : events) s.Translate(e, out);
  return out;
}

// The left mouse button is pointer 0 in pixels from the bottom left; moves
// count only while it is held; other buttons and touch-made mouse events
// are ignored.
TEST(SdlInputSource, LeftMouseButtonIsPointerZeroFromTheBottomLeft) {
  SdlInputSource s;
  s.SetPixelSize(540, 960);
  // Height 960 flips y as 960 - 1 - y, so 0 becomes 959 and 900 becomes 59. Eight events go in and
  // three come out.
  const auto out = Feed(s, {Mouse(SDL_MOUSEMOTION, 5, 5), Mouse(SDL_MOUSEBUTTONDOWN, 10, 0, 0, SDL_BUTTON_RIGHT),
                           Mouse(SDL_MOUSEBUTTONDOWN, 10, 0, SDL_TOUCH_MOUSEID), Mouse(SDL_MOUSEBUTTONDOWN, 10, 0),
                           Mouse(SDL_MOUSEMOTION, 20, 959), Mouse(SDL_MOUSEMOTION, 30, 30, SDL_TOUCH_MOUSEID),
                           Mouse(SDL_MOUSEBUTTONUP, 25, 900), Mouse(SDL_MOUSEMOTION, 1, 1)});
  const std::vector<InputEvent> expected = {{K::PointerDown, 0, {10, 959}, 0},
                                            {K::PointerMove, 0, {20, 0}, 0},
                                            {K::PointerUp, 0, {25, 59}, 0}};
  EXPECT_EQ(out, expected);
}

TEST(SdlInputSource, FingersTakeTheLowestFreePointerAndSkipMouseMadeTouches) {
  SdlInputSource s;
  s.SetPixelSize(500, 1000);
  // Fractions scale by the full size with no minus one: y 0.25 gives (1 - 0.25) * 1000 = 750, and
  // the corner (1, 1) gives (500, 0). Finger 41 lifts and frees pointer 0, so finger 43 takes it
  // while 42 keeps pointer 1.
  const auto out = Feed(s, {Finger(SDL_FINGERDOWN, 41, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 42, 0.125f, 0.875f),
                           Finger(SDL_FINGERDOWN, 9, 0.2f, 0.2f, SDL_MOUSE_TOUCHID), Finger(SDL_FINGERUP, 41, 0.5f, 0.5f),
                           Finger(SDL_FINGERDOWN, 43, 1, 1), Finger(SDL_FINGERMOTION, 42, 0.25f, 0.75f)});
  const std::vector<InputEvent> expected = {{K::PointerDown, 0, {250, 750}, 0}, {K::PointerDown, 1, {62.5f, 125}, 0},
                                            {K::PointerUp, 0, {250, 500}, 0},   {K::PointerDown, 0, {500, 0}, 0},
                                            {K::PointerMove, 1, {125, 250}, 0}};
  EXPECT_EQ(out, expected);
}

TEST(SdlInputSource, FocusLossCancelsHeldPointersAndOnlyTheWindowCloseQuits) {
  SdlInputSource s;
  s.SetPixelSize(540, 960);
  // Mouse and fingers are numbered separately, so both presses are pointer 0. Focus loss cancels
  // each at its last position; the later release and the second focus loss then find nothing held.
  // The repeated 'a' and the F1 key give no event.
  const auto out = Feed(s, {Mouse(SDL_MOUSEBUTTONDOWN, 100, 100), Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f),
                           Window(SDL_WINDOWEVENT_FOCUS_LOST), Mouse(SDL_MOUSEBUTTONUP, 100, 100),
                           Window(SDL_WINDOWEVENT_FOCUS_LOST), Key(SDLK_a), Key(SDLK_a, true), Key(SDLK_SPACE),
                           Key(SDLK_LEFT), Key(SDLK_F1)});
  const std::vector<InputEvent> expected = {
      {K::PointerDown, 0, {100, 859}, 0}, {K::PointerDown, 0, {270, 480}, 0}, {K::PointerCancel, 0, {100, 859}, 0},
      {K::PointerCancel, 0, {270, 480}, 0}, {K::KeyDown, 0, {0, 0}, 'a'},     {K::KeyDown, 0, {0, 0}, Keys::Space},
      {K::KeyDown, 0, {0, 0}, Keys::Left}};
  EXPECT_EQ(out, expected);
  EXPECT_FALSE(s.QuitRequested());
  // Escape reaches the game (it opens the settings); F11 is the fullscreen key.
  const std::vector<InputEvent> keys = {{K::KeyDown, 0, {0, 0}, Keys::Escape}, {K::KeyDown, 0, {0, 0}, Keys::F11}};
  EXPECT_EQ(Feed(s, {Key(SDLK_ESCAPE), Key(SDLK_F11)}), keys);
  EXPECT_FALSE(s.QuitRequested());
  Feed(s, {Window(SDL_WINDOWEVENT_CLOSE)});
  EXPECT_TRUE(s.QuitRequested());
}

// Headless, the same loop runs on simulated time with no window and no GL:
// 1/60 s a frame whatever the wall clock does.
TEST(App, HeadlessRunsOnTheSimulatedClockWithTheNullRenderer) {
  App app({.width = 720, .height = 1280, .headless = true});
  EXPECT_TRUE(app.renderer().headless());
  EXPECT_EQ(app.renderer().screenWidth(), 720);
  EXPECT_EQ(app.nativeWindowId(), 0u);
  EXPECT_EQ(app.Run(90), 90);
  // 90 frames of 1/60 s make 1.5 s; the tolerance covers rounding, since 1/60 has no exact binary
  // form.
  EXPECT_NEAR(app.world().time().realtimeSinceStartup, 1.5, 1e-9);
  EXPECT_EQ(app.renderer().framesRendered(), 90);
  EXPECT_FALSE(app.screenshotWritten());
  app.RequestQuit();
  EXPECT_EQ(app.Run(0), 0);
}

}  // namespace
