#pragma once
// Raw input as sources deliver it, before it becomes touches and keys.
// Positions are pixels with the origin at the bottom left of the window.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Keys by plain code: letters and digits are their lower-case ASCII, others below.
namespace Keys {
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Return = 13;
inline constexpr int Backspace = 8;
inline constexpr int Left = 1001, Right = 1002, Up = 1003, Down = 1004;
inline constexpr int F11 = 1011;
}  // namespace Keys

struct InputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, PointerCancel, KeyDown };
  Kind kind = Kind::PointerDown;
  int pointer = 0;  // finger id; the desktop mouse is pointer 0
  vec2 position{0.f};
  int key = 0;
  bool operator==(const InputEvent&) const = default;
};

// An event with the real time at which it was (or is to be) polled.
struct TimedInputEvent {
  double time = 0;
  InputEvent event;
  bool operator==(const TimedInputEvent&) const = default;
};

// Where events come from: SDL, a scripted timeline, a recording.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that happened up to `realTime` (the world's real clock).
  virtual void Poll(double realTime, std::vector<InputEvent>& out) = 0;
  virtual bool QuitRequested() const { return false; }
};

// Sees each gesture before the game does. Returning true from OnPointerDown
// captures that pointer: its moves and release go to the filter, and the game
// never sees the touch (a press on a visible button).
class PointerFilter {
 public:
  virtual ~PointerFilter() = default;
  virtual bool OnPointerDown(int pointer, vec2 position) = 0;
  virtual void OnPointerMove(int pointer, vec2 position) {}
  virtual void OnPointerUp(int pointer, vec2 position, bool cancelled) {}
};

}  // namespace engine
