#pragma once
// Timed sequences as C++20 coroutines. A component method returning Routine
// is started with StartRoutine; between steps it awaits one of the waits
// below. A routine ends when it returns, or when its object is disabled or
// destroyed. Every wait resumes at the earliest in the next frame, except
// EndOfFrame (this frame, after rendering) and an awaited child routine
// (resumed the moment the child returns).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class Component;

struct WaitSeconds { double seconds; };      // scaled clock
struct WaitRealSeconds { double seconds; };  // real clock
struct NextFrame {};
struct EndOfFrame {};
// GCC 12 destroys the captures of a lambda built inside a co_await
// expression twice; with captures that own something, name it first:
//   WaitUntil ready{[p = ptr] { return p->done; }}; co_await std::move(ready);
struct WaitUntil { std::function<bool()> predicate; };

// Something that finishes later (loading, a worker thread's result). Copies
// share one state; Complete() is called on the main thread.
class AsyncOperation {
 public:
  AsyncOperation() : state_(std::make_shared<State>()) {}
  bool isDone() const { return state_->done; }
  float progress() const { return state_->progress; }
  void SetProgress(float p) { state_->progress = p; }
  void Complete() { state_->done = true; state_->progress = 1.f; }

 private:
  struct State { bool done = false; float progress = 0; };
  std::shared_ptr<State> state_;
};

using RoutineHandle = uint64_t;  // 0 means none

namespace detail {
enum class WaitKind { None, Scaled, Real, NextFrame, EndOfFrame, Until, Async };

struct RoutineState {
  RoutineHandle id = 0;
  Component* owner = nullptr;
  std::coroutine_handle<> root;
  std::coroutine_handle<> leaf;  // innermost frame, the one to resume
  WaitKind kind = WaitKind::None;
  // Beside the wait, so a pass over the routines reads little of each.
  bool finished = false;
  bool stopped = false;
  bool running = false;
  double until = 0;
  long afterFrame = 0;
  std::function<bool()> predicate;
  AsyncOperation async;
  std::exception_ptr error;
};

// The clocks the awaiters stamp their wait with; set by the scheduler.
struct RoutineClock {
  const double* scaledTime = nullptr;
  const double* realTime = nullptr;
  const long* frame = nullptr;
};
extern thread_local RoutineClock gRoutineClock;
}  // namespace detail

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    detail::RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct Final {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
          auto& p = h.promise();
          if (p.continuation) {
            p.state->leaf = p.continuation;
            return p.continuation;
          }
          p.state->finished = true;
          p.state->error = p.error;
          return std::noop_coroutine();
        }
        void await_resume() noexcept {}
      };
      return Final{};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    auto Suspend(detail::WaitKind kind, double until = 0) {
      struct Awaiter {
        promise_type* p;
        detail::WaitKind kind;
        double until;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const noexcept {
          p->state->leaf = h;
          p->state->kind = kind;
          p->state->until = until;
          p->state->afterFrame = *detail::gRoutineClock.frame;
        }
        void await_resume() const noexcept {}
      };
      return Awaiter{this, kind, until};
    }
    auto await_transform(WaitSeconds w) {
      return Suspend(detail::WaitKind::Scaled, *detail::gRoutineClock.scaledTime + w.seconds);
    }
    auto await_transform(WaitRealSeconds w) {
      return Suspend(detail::WaitKind::Real, *detail::gRoutineClock.realTime + w.seconds);
    }
    auto await_transform(NextFrame) { return Suspend(detail::WaitKind::NextFrame); }
    auto await_transform(EndOfFrame) { return Suspend(detail::WaitKind::EndOfFrame); }
    auto await_transform(WaitUntil w) {
      state->predicate = std::move(w.predicate);
      return Suspend(detail::WaitKind::Until);
    }
    auto await_transform(AsyncOperation op) {
      state->async = op;
      return Suspend(detail::WaitKind::Async);
    }
    auto await_transform(Routine child);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  ~Routine() { Reset(); }

  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Awaiting a child routine runs it at once; the parent continues when it returns.
inline auto Routine::promise_type::await_transform(Routine child) {
  struct ChildAwaiter {
    Routine child;
    promise_type* parent;
    bool await_ready() const noexcept { return !child.handle_; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> h) noexcept {
      auto& cp = child.handle_.promise();
      cp.state = parent->state;
      cp.continuation = h;
      parent->state->leaf = child.handle_;
      parent->state->kind = detail::WaitKind::None;
      return child.handle_;
    }
    void await_resume() {
      if (child.handle_ && child.handle_.promise().error)
        std::rethrow_exception(child.handle_.promise().error);
    }
  };
  return ChildAwaiter{std::move(child), this};
}

}  // namespace engine
