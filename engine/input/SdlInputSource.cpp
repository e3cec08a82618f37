/*
 * Turns SDL events into pointer and key events in drawable pixels. Poll drains SDL's queue through
 * Translate, which remembers whether the mouse button is held and which fingers are down, so a
 * move or release without a known press is dropped. Losing focus or going to the background runs
 * CancelAll, which ends those presses and forgets them, so a release that arrives afterwards
 * yields nothing. The quit flag stays set once raised.
 */
#include "engine/input/SdlInputSource.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

SdlInputSource::SdlInputSource(SDL_Window* window) : window_(window) {
  // A touch must not also arrive as a mouse press (pointer 0 twice).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
}

void SdlInputSource::SetPixelSize(int width, int height) {
  fixedW_ = std::max(1, width);
  fixedH_ = std::max(1, height);
}

void SdlInputSource::Sizes(int& ww, int& wh, int& pw, int& ph) const {
  if (window_) {
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    // Without a usable drawable size, pixels equal window units and the scale becomes 1.
    if (pw <= 0 || ph <= 0) {
      pw = ww;
      ph = wh;
    }
  } else {
    ww = pw = fixedW_;
    wh = ph = fixedH_;
  }
  // MousePixels divides by these, so neither may be zero.
  ww = std::max(ww, 1);
  wh = std::max(wh, 1);
}

vec2 SdlInputSource::MousePixels(int x, int y) const {
  int ww, wh, pw, ph;
  Sizes(ww, wh, pw, ph);
  // Window rows run top down; pixel rows bottom up (row 0 is the bottom one).
  const float sx = float(pw) / float(ww), sy = float(ph) / float(wh);
  // For a 540 by 960 window with a 1080 by 1920 drawable, x 100 gives 200, the top row 0 gives
  // (960 - 1 - 0) * 2 = 1918, and the bottom row 959 gives 0.
  return {float(x) * sx, float(wh - 1 - y) * sy};
}

int SdlInputSource::PointerForFinger(int64_t finger, bool create) {
  for (auto& f : fingers_)
    if (f.id == finger) return f.pointer;
  // A finger that is not in the list, such as one already cancelled, gets -1, and Translate drops
  // its event.
  if (!create) return -1;
  // Takes the lowest free number: with 0 and 1 held, lifting 0 lets the next finger be 0 again.
  int p = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.pointer == p; })) ++p;
  fingers_.push_back({finger, p, vec2(0.f)});
  return p;
}

// These SDL events carry no pointer position, so each cancel uses the last one stored.
void SdlInputSource::CancelAll(std::vector<InputEvent>& out) {
  if (mouseDown_) {
    out.push_back({InputEvent::Kind::PointerCancel, 0, mouseAt_, 0});
    mouseDown_ = false;
  }
  for (auto& f : fingers_) out.push_back({InputEvent::Kind::PointerCancel, f.pointer, f.at, 0});
  fingers_.clear();
}

namespace {
int KeyCode(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT: return Keys::Left;
    case SDLK_RIGHT: return Keys::Right;
    case SDLK_UP: return Keys::Up;
    case SDLK_DOWN: return Keys::Down;
    case SDLK_AC_BACK: return Keys::Escape;  // the phone's back button
    case SDLK_F11: return Keys::F11;
    default: break;
  }
  // Must come before the ASCII test, which would return capitals unchanged.
  if (k >= 'A' && k <= 'Z') return k - 'A' + 'a';
  if (k > 0 && k < 128) return k;  // ASCII keys: SDL's codes are the characters
  // Zero stands for a key without a code; Translate sends nothing for it.
  return 0;
}
}  // namespace

void SdlInputSource::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  using K = InputEvent::Kind;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
      mouseDown_ = true;
      mouseAt_ = MousePixels(e.button.x, e.button.y);
      out.push_back({K::PointerDown, 0, mouseAt_, 0});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      mouseAt_ = MousePixels(e.motion.x, e.motion.y);
      out.push_back({K::PointerMove, 0, mouseAt_, 0});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      mouseAt_ = MousePixels(e.button.x, e.button.y);
      out.push_back({K::PointerUp, 0, mouseAt_, 0});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // A touch that SDL made from the mouse would report the same press twice.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      int ww, wh, pw, ph;
      Sizes(ww, wh, pw, ph);
      // SDL gives finger positions as fractions of the window with y running down: 0.25 on a
      // height of 1920 becomes 1440.
      const vec2 at(e.tfinger.x * pw, (1 - e.tfinger.y) * ph);
      const int p = PointerForFinger(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (p < 0) break;
      if (e.type == SDL_FINGERDOWN) {
        out.push_back({K::PointerDown, p, at, 0});
      } else if (e.type == SDL_FINGERMOTION) {
        out.push_back({K::PointerMove, p, at, 0});
      } else {
        out.push_back({K::PointerUp, p, at, 0});
        // Frees the number for the next finger. The break skips the position update below, as this
        // finger has left the list.
        std::erase_if(fingers_, [&](const Finger& f) { return f.pointer == p; });
        break;
      }
      // Kept so that CancelAll can report where the finger last was.
      for (auto& f : fingers_)
        if (f.pointer == p) f.at = at;
      break;
    }
    case SDL_KEYDOWN: {
      // Holding a key makes SDL repeat it; only the first press counts.
      if (e.key.repeat) break;
      const int key = KeyCode(e.key.keysym.sym);
      if (key) out.push_back({K::KeyDown, 0, vec2(0.f), key});
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) CancelAll(out);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      CancelAll(out);
      break;
    case SDL_QUIT:
      quit_ = true;
      break;
    default:
      break;
  }
}

void SdlInputSource::Poll(double, std::vector<InputEvent>& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e, out);
}

}  // namespace engine
