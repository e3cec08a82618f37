#pragma once
// Owns the frames of every running routine and resumes them when due.
#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace engine {

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time);
  ~RoutineScheduler();

  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle id);
  void StopAll(const Component* owner);
  bool IsRunning(RoutineHandle id) const;
  int Count() const;

  void ResumeDue();         // frame step: every wait but EndOfFrame
  void ResumeEndOfFrame();  // after rendering
  void StopEverything();

 private:
  void Resume(detail::RoutineState& s);
  bool Due(detail::RoutineState& s);
  void Reap();
  void BindClock();

  const Time& time_;
  std::vector<std::unique_ptr<detail::RoutineState>> states_;
  RoutineHandle nextId_ = 1;
  int depth_ = 0;  // nested resumes (a routine starting another)
  // Whether a routine may have finished or been stopped since the last
  // reap, and whether one may wait for the end of the frame: most frames
  // neither, and the passes over every routine are skipped.
  bool reapDue_ = false;
  bool endOfFrameDue_ = false;
};

}  // namespace engine
