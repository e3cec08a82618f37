/*
 * Builds a sequence by adding child states that are played in order, with pauses as children that
 * have no target.
 */
#include "engine/tween/TweenSequence.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenState.h"

namespace engine {

TweenSequence& TweenSequence::Append(Tween tween) {
  auto seq = state_.lock();
  auto t = tween.state();
  if (!seq || !t || t->killed || t->finished) return *this;
  if (t->started || t->inSequence) {
    Log::Warning("A tween that is already playing cannot be appended to a sequence");
    return *this;
  }
  t->inSequence = true;  // the service drops it from the free-running list
  // With endless loops this child would never let the next one start.
  if (t->loops < 0) t->loops = 1;
  seq->children.push_back(std::move(t));
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(double seconds) {
  if (auto seq = state_.lock()) {
    // The gap moves nothing but uses up time: if it lasts 0.5 seconds and 0.6 are to be played,
    // 0.1 passes to the next child.
    auto gap = std::make_shared<detail::TweenState>();
    gap->kind = detail::TweenState::Kind::Interval;
    gap->duration = seconds;
    gap->inSequence = true;
    seq->children.push_back(std::move(gap));
  }
  return *this;
}

TweenSequence& TweenSequence::OnComplete(std::function<void()> callback) {
  // Replaces a callback set before; it runs after the last child ends.
  if (auto s = state_.lock()) s->onComplete = std::move(callback);
  return *this;
}

void TweenSequence::Kill() {
  if (auto s = state_.lock()) s->killed = true;
}

bool TweenSequence::IsActive() const {
  auto s = state_.lock();
  return s && !s->killed && !s->finished;
}

}  // namespace engine
