/*
 * Runs coroutines in frame steps: Start runs one to its first wait, and the two resume passes
 * continue those whose wait is over. Each routine has one heap-allocated state, shared with the
 * child routines it awaits, where the awaiters note the innermost frame and what it waits for.
 * Stopping only marks a state; Reap later destroys the coroutine frames, once no routine is
 * executing. An exception that leaves the outermost routine is logged and ends that routine alone.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

namespace detail {
thread_local RoutineClock gRoutineClock;
}

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {}

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

void RoutineScheduler::BindClock() {
  // Pointers rather than values, so awaiters read the time as it stands. Bound again before each
  // resume, because schedulers on one thread share this variable.
  detail::gRoutineClock = {&time_.time, &time_.realtimeSinceStartup, &time_.frameCount};
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  auto handle = routine.Release();
  if (!handle) return 0;
  auto state = std::make_unique<detail::RoutineState>();
  state->id = nextId_++;
  state->owner = owner;
  state->root = handle;
  state->leaf = handle;
  handle.promise().state = state.get();
  // The reference is to the heap object, so it stays good when a nested Start makes states_ grow.
  detail::RoutineState& s = *state;
  states_.push_back(std::move(state));
  Resume(s);  // runs to its first wait, as a call would
  // Read before Reap, which deletes the state if the routine has already finished.
  const RoutineHandle id = s.id;
  if (depth_ == 0) Reap();
  return id;
}

void RoutineScheduler::Resume(detail::RoutineState& s) {
  BindClock();
  // The next wait reached, in this frame or a child's, overwrites this.
  s.kind = detail::WaitKind::None;
  s.running = true;
  ++depth_;
  s.leaf.resume();
  --depth_;
  s.running = false;
  if (s.finished || s.stopped) reapDue_ = true;
  if (s.kind == detail::WaitKind::EndOfFrame) endOfFrameDue_ = true;
  if (s.finished && s.error) {
    try {
      std::rethrow_exception(s.error);
    } catch (const std::exception& e) {
      Log::Error(std::string("Routine failed: ") + e.what());
    } catch (...) {
      Log::Error("Routine failed with an unknown error");
    }
    s.error = nullptr;
  }
}

bool RoutineScheduler::Due(detail::RoutineState& s) {
  using detail::WaitKind;
  // A wait stamped in frame 10 is due in frame 11 at the earliest, even with zero seconds;
  // otherwise a loop of such waits could resume twice in one frame.
  const bool laterFrame = time_.frameCount > s.afterFrame;
  switch (s.kind) {
    case WaitKind::None: return false;  // waiting on a child, or running
    case WaitKind::Scaled: return laterFrame && time_.time >= s.until;
    case WaitKind::Real: return laterFrame && time_.realtimeSinceStartup >= s.until;
    case WaitKind::NextFrame: return laterFrame;
    case WaitKind::EndOfFrame: return false;
    case WaitKind::Async: return laterFrame && s.async.isDone();
    case WaitKind::Until:
      if (!laterFrame) return false;
      try {
        return s.predicate();
      } catch (const std::exception& e) {
        Log::Error(std::string("Routine failed: ") + e.what());
        // A predicate that throws ends its routine, since nothing inside the coroutine is running
        // to catch it.
        s.stopped = true;
        reapDue_ = true;
        return false;
      }
  }
  return false;
}

void RoutineScheduler::ResumeDue() {
  const size_t n = states_.size();  // routines started during this pass already ran
  // Each lies on its own in the heap: ask for them all before testing the first.
  for (size_t i = 0; i < n; ++i) __builtin_prefetch(states_[i].get());
  for (size_t i = 0; i < n && i < states_.size(); ++i) {
    auto& s = *states_[i];
    // Resuming a coroutine that is not suspended is undefined, hence the test for running.
    if (s.finished || s.stopped || s.running) continue;
    if (Due(s)) Resume(s);
  }
  Reap();
}

void RoutineScheduler::ResumeEndOfFrame() {
  if (!endOfFrameDue_) return Reap();
  endOfFrameDue_ = false;  // set again by any that waits for the next end of frame
  const size_t n = states_.size();
  for (size_t i = 0; i < n && i < states_.size(); ++i) {
    auto& s = *states_[i];
    if (s.finished || s.stopped || s.running) continue;
    if (s.kind == detail::WaitKind::EndOfFrame) Resume(s);
  }
  Reap();
}

void RoutineScheduler::Stop(RoutineHandle id) {
  for (auto& s : states_)
    if (s->id == id) s->stopped = reapDue_ = true;
  // Inside a resume the frame must outlive this call, as a routine may stop itself or the one that
  // started it; the outer pass or Start reaps it.
  if (depth_ == 0) Reap();
}

void RoutineScheduler::StopAll(const Component* owner) {
  for (auto& s : states_)
    if (s->owner == owner) s->stopped = reapDue_ = true;
  if (depth_ == 0) Reap();
}

bool RoutineScheduler::IsRunning(RoutineHandle id) const {
  return std::any_of(states_.begin(), states_.end(), [&](const auto& s) {
    return s->id == id && !s->finished && !s->stopped;
  });
}

int RoutineScheduler::Count() const {
  return static_cast<int>(std::count_if(states_.begin(), states_.end(), [](const auto& s) {
    return !s->finished && !s->stopped;
  }));
}

// Moves finished states out and closes the gaps, keeping start order, so routines resume in the
// order they were started.
void RoutineScheduler::Reap() {
  if (!reapDue_) return;
  reapDue_ = false;
  // Frames are destroyed only when nothing is executing inside them.
  std::vector<std::unique_ptr<detail::RoutineState>> dead;
  size_t kept = 0;
  for (size_t i = 0; i < states_.size(); ++i) {
    const detail::RoutineState& s = *states_[i];
    const bool over = s.finished || s.stopped;
    if (over && !s.running) {
      dead.push_back(std::move(states_[i]));
      continue;
    }
    if (over) reapDue_ = true;  // once it is no longer running
    if (kept != i) states_[kept] = std::move(states_[i]);
    ++kept;
  }
  states_.resize(kept);
  // Done last, with states_ consistent again, because destructors of a routine's locals may call
  // back into the scheduler. Destroying the root is enough: an awaited child is owned by its
  // parent's frame and goes with it.
  for (auto& d : dead) d->root.destroy();
}

void RoutineScheduler::StopEverything() {
  for (auto& s : states_) s->stopped = reapDue_ = true;
  Reap();
}

}  // namespace engine
