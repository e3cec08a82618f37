/*
 * Keeps a time-ordered list of events and an index, next_, that splits it into events already
 * handed out and events still to come. The pointer, gesture and key builders all end in Add, which
 * inserts only at or after that index; Poll moves the index forward. Quitting stays outside the
 * list, as a time compared with that of the last poll.
 */
#include "engine/input/ScriptedInputSource.h"

#include <algorithm>

namespace engine {

namespace {
// Accumulated frame times drift by a few ulps; an event exactly on a frame
// boundary still belongs to that frame.
constexpr double kTimeSlack = 1e-9;

InputEvent Pointer(InputEvent::Kind kind, vec2 position, int pointer) {
  InputEvent e;
  e.kind = kind;
  e.pointer = pointer;
  e.position = position;
  return e;
}
}  // namespace

ScriptedInputSource::ScriptedInputSource(std::vector<TimedInputEvent> timeline) {
  for (auto& t : timeline) Add(t.time, t.event);
}

ScriptedInputSource& ScriptedInputSource::Add(double time, const InputEvent& e) {
  // Never before what was already handed out; after every event at the same time.
  auto pos = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(), time,
                              [](double t, const TimedInputEvent& x) { return t < x.time; });
  // With 1.0 and 2.0 still to come, another 1.0 lands between them. next_ is an index, not an
  // iterator, so it survives the vector growing.
  events_.insert(pos, TimedInputEvent{time, e});
  return *this;
}

ScriptedInputSource& ScriptedInputSource::Down(double time, vec2 position, int pointer) {
  return Add(time, Pointer(InputEvent::Kind::PointerDown, position, pointer));
}
ScriptedInputSource& ScriptedInputSource::Move(double time, vec2 position, int pointer) {
  return Add(time, Pointer(InputEvent::Kind::PointerMove, position, pointer));
}
ScriptedInputSource& ScriptedInputSource::Up(double time, vec2 position, int pointer) {
  return Add(time, Pointer(InputEvent::Kind::PointerUp, position, pointer));
}
ScriptedInputSource& ScriptedInputSource::Cancel(double time, vec2 position, int pointer) {
  return Add(time, Pointer(InputEvent::Kind::PointerCancel, position, pointer));
}

ScriptedInputSource& ScriptedInputSource::Tap(double time, vec2 position, int pointer) {
  Down(time, position, pointer);
  return Up(time, position, pointer);
}

ScriptedInputSource& ScriptedInputSource::Drag(double t0, vec2 from, double t1, vec2 to, int steps, int pointer) {
  // Zero or fewer steps become one move, which avoids a division by zero and still reaches the end
  // point.
  steps = std::max(steps, 1);
  Down(t0, from, pointer);
  for (int i = 1; i <= steps; ++i) {
    const double f = static_cast<double>(i) / steps;
    // From x 0 at time 0 to x 100 at time 1 in 4 steps, the moves are 25 at 0.25, 50 at 0.5, 75 at
    // 0.75 and 100 at 1. The release shares that last time and follows it because it is added
    // later.
    Move(t0 + (t1 - t0) * f, from + (to - from) * static_cast<float>(f), pointer);
  }
  return Up(t1, to, pointer);
}

ScriptedInputSource& ScriptedInputSource::Key(double time, int key) {
  InputEvent e;
  e.kind = InputEvent::Kind::KeyDown;
  e.key = key;
  return Add(time, e);
}

ScriptedInputSource& ScriptedInputSource::Quit(double time) {
  // The slack is taken off here because QuitRequested compares the plain poll time, whereas Poll
  // adds it for events.
  quitTime_ = time - kTimeSlack;
  return *this;
}

void ScriptedInputSource::Poll(double realTime, std::vector<InputEvent>& out) {
  lastPoll_ = realTime;
  while (next_ < events_.size() && events_[next_].time <= realTime + kTimeSlack) out.push_back(events_[next_++].event);
}

}  // namespace engine
