#pragma once
// A handle to animations played one after another; each starts from where
// the one before left its transform. Ends quietly (no callback) when the
// target of any of its animations is destroyed.
#include <functional>
#include <memory>

#include "engine/tween/Tween.h"

namespace engine {

class TweenSequence {
 public:
  TweenSequence() = default;
  explicit TweenSequence(std::weak_ptr<detail::TweenState> state) : state_(std::move(state)) {}

  // Takes a tween made this frame out of the free-running ones into the sequence.
  TweenSequence& Append(Tween tween);
  TweenSequence& AppendInterval(double seconds);
  TweenSequence& OnComplete(std::function<void()> callback);

  void Kill();
  bool IsActive() const;

 private:
  std::weak_ptr<detail::TweenState> state_;
};

}  // namespace engine
