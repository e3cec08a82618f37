/*
 * Reaches the shared tween state through a weak pointer locked for each call, so a handle whose
 * state is gone changes nothing.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenState.h"

namespace engine {

Tween& Tween::SetEase(Ease ease) {
  if (auto s = state_.lock()) s->ease = ease;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto s = state_.lock()) {
    // An endless child would never complete and would hold up the rest of its sequence.
    s->loops = (s->inSequence && loops < 0) ? 1 : loops;
    s->loopType = type;
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto s = state_.lock()) s->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill() {
  if (auto s = state_.lock()) s->killed = true;
}

bool Tween::IsActive() const {
  auto s = state_.lock();
  return s && !s->killed && !s->finished;
}

}  // namespace engine
