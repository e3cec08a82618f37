#pragma once
// A handle to one animation of a transform, made by the Tweens service.
// Stale handles are harmless: every call on a finished or killed tween does
// nothing.
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"

namespace engine {

namespace detail {
struct TweenState;
}

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::weak_ptr<detail::TweenState> state) : state_(std::move(state)) {}

  Tween& SetEase(Ease ease);
  // loops < 0 plays forever; inside a sequence, forever counts as once.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Called once when the last loop ends; never for a killed tween or one
  // whose target object was destroyed.
  Tween& OnComplete(std::function<void()> callback);

  void Kill();
  bool IsActive() const;

  std::shared_ptr<detail::TweenState> state() const { return state_.lock(); }

 private:
  std::weak_ptr<detail::TweenState> state_;
};

}  // namespace engine
