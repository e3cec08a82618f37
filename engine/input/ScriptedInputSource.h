#pragma once
// A timeline of input events at real times, for tests and the autoplayer.
// Each Poll hands out the events due by then, in time order; events at the
// same time keep the order they were added in.
#include <limits>
#include <vector>

#include "engine/input/InputEvents.h"

namespace engine {

class ScriptedInputSource : public InputSource {
 public:
  ScriptedInputSource() = default;
  explicit ScriptedInputSource(std::vector<TimedInputEvent> timeline);

  ScriptedInputSource& Add(double time, const InputEvent& e);
  ScriptedInputSource& Down(double time, vec2 position, int pointer = 0);
  ScriptedInputSource& Move(double time, vec2 position, int pointer = 0);
  ScriptedInputSource& Up(double time, vec2 position, int pointer = 0);
  ScriptedInputSource& Cancel(double time, vec2 position, int pointer = 0);
  // Press and release at the same instant.
  ScriptedInputSource& Tap(double time, vec2 position, int pointer = 0);
  // Press at `from` at t0, `steps` evenly spaced moves ending at `to` at t1, release there.
  ScriptedInputSource& Drag(double t0, vec2 from, double t1, vec2 to, int steps = 10, int pointer = 0);
  ScriptedInputSource& Key(double time, int key);
  // QuitRequested() turns true at the first poll at or after `time`.
  ScriptedInputSource& Quit(double time);

  void Poll(double realTime, std::vector<InputEvent>& out) override;
  bool QuitRequested() const override { return lastPoll_ >= quitTime_; }

  const std::vector<TimedInputEvent>& timeline() const { return events_; }
  size_t pending() const { return events_.size() - next_; }
  // Time of the last event, 0 when there is none.
  double EndTime() const { return events_.empty() ? 0 : events_.back().time; }

 private:
  std::vector<TimedInputEvent> events_;
  size_t next_ = 0;
  double lastPoll_ = -std::numeric_limits<double>::infinity();
  double quitTime_ = std::numeric_limits<double>::infinity();
};

}  // namespace engine
