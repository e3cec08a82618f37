/*
 * Creates tween states and advances them once per frame. Each factory fills a TweenState, stamps
 * it with the current time, stores it in playing_ and returns a handle sharing that state.
 * AfterUpdate feeds every live entry the time elapsed since its own clock. Killing or finishing
 * only sets flags; entries leave playing_ at the end of AfterUpdate, so callbacks may kill or
 * create tweens during the loop.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenState.h"

namespace engine {

using detail::TweenState;

Tweens::Tweens(World& world) : time_(world.time()) {}
Tweens::~Tweens() = default;

// Leaves kind unset: each caller must assign it before the next AfterUpdate advances the state.
std::shared_ptr<TweenState> Tweens::Make(Transform& target, const vec3& to, double duration) {
  auto s = std::make_shared<TweenState>();
  s->transform = &target;
  s->owner = &target.gameObject();
  s->life = target.gameObject().Life();
  s->to = to;
  s->duration = duration;
  // The tween's clock starts now: one made during Update has not moved yet
  // when this frame's tween step runs.
  s->clock = time_.time;
  playing_.push_back(s);
  return s;
}

Tween Tweens::Scale(Transform& target, const vec3& localScale, double duration) {
  auto s = Make(target, localScale, duration);
  s->kind = TweenState::Kind::Scale;
  return Tween(s);
}

Tween Tweens::LocalMove(Transform& target, const vec3& localPosition, double duration) {
  auto s = Make(target, localPosition, duration);
  s->kind = TweenState::Kind::LocalMove;
  return Tween(s);
}

// LocalMoveY(t, 5, 1) arrives with axis 1 and stores the target (0, 5, 0); the saved axis tells
// which component was given.
Tween Tweens::LocalMoveAxis(Transform& target, int axis, float value, double duration) {
  vec3 to(0.f);
  to[axis] = value;
  auto s = Make(target, to, duration);
  s->kind = TweenState::Kind::LocalMoveAxis;
  s->axis = axis;
  return Tween(s);
}

Tween Tweens::Move(Transform& target, const vec3& worldPosition, double duration) {
  auto s = Make(target, worldPosition, duration);
  s->kind = TweenState::Kind::WorldMove;
  return Tween(s);
}

TweenSequence Tweens::Sequence() {
  auto s = std::make_shared<TweenState>();
  s->kind = TweenState::Kind::Sequence;
  s->clock = time_.time;
  playing_.push_back(s);
  return TweenSequence(s);
}

// Entries with inSequence set are passed over, so a matching sequence counts once however many
// steps it holds.
int Tweens::KillTweensOf(const SceneObject& object) {
  int n = 0;
  for (auto& s : playing_)
    if (!s->killed && !s->finished && !s->inSequence && s->Targets(object)) {
      s->killed = true;
      ++n;
    }
  return n;
}

int Tweens::ActiveCount() const {
  return static_cast<int>(std::count_if(playing_.begin(), playing_.end(), [](auto& s) {
    return !s->killed && !s->finished && !s->inSequence;
  }));
}

namespace {
// Ended, or taken into a sequence: no longer the service's to play.
bool Over(const TweenState& s) { return s.killed || s.finished || s.inSequence; }

void MarkFinished(TweenState& s) {
  s.finished = true;
  for (auto& c : s.children) MarkFinished(*c);
}
}  // namespace

void Tweens::AfterUpdate(World&) {
  const double now = time_.time;
  // Tweens made by completion callbacks wait for the next frame.
  const size_t n = playing_.size();
  // Indexing survives a callback's push_back reallocating the vector, which would invalidate
  // iterators.
  for (size_t i = 0; i < n; ++i) {
    // Owned by playing_ until the erase below, wherever the vector moves it.
    TweenState* s = playing_[i].get();
    // Tested on every pass because an earlier tween's callback may have killed this one.
    if (Over(*s)) continue;
    const double dt = now - s->clock;
    s->clock = now;
    double leftover = 0;
    // Gone ends the whole tree, children included.
    if (s->Advance(dt, leftover) == TweenState::Status::Gone) MarkFinished(*s);
  }
  for (const auto& s : playing_)
    if (Over(*s)) [[unlikely]] {
      DropOver();
      break;
    }
}

void Tweens::DropOver() { std::erase_if(playing_, [](auto& s) { return Over(*s); }); }

}  // namespace engine
