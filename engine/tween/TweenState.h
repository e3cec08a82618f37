#pragma once
// What a tween or a sequence is while it plays. Shared by the Tweens service
// and the handles; not for game code.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class SceneObject;
class Transform;

namespace detail {

struct TweenState {
  enum class Kind { Scale, LocalMove, LocalMoveAxis, WorldMove, Interval, Sequence };
  enum class Status { Running, Completed, Gone };

  Kind kind = Kind::Interval;
  Transform* transform = nullptr;  // valid while `life` lives
  SceneObject* owner = nullptr;
  std::weak_ptr<char> life;
  int axis = 0;
  vec3 from{0.f}, to{0.f};
  double duration = 0;
  Ease ease = Ease::Linear;
  int loops = 1;  // -1: forever
  LoopType loopType = LoopType::Restart;

  double clock = 0;    // scaled time of the last update (top level only)
  double elapsed = 0;  // within the current loop
  int loopsDone = 0;
  bool started = false;  // `from` taken
  bool killed = false;
  bool finished = false;
  bool inSequence = false;

  // Above, what every frame reads; below, what it rarely does.
  std::function<void()> onComplete;

  std::vector<std::shared_ptr<TweenState>> children;  // a sequence's, in order
  size_t current = 0;

  bool HasTarget() const { return kind != Kind::Interval && kind != Kind::Sequence; }
  bool TargetGone() const;
  bool Targets(const SceneObject& o) const;
  // Plays `dt` more seconds. On completion `leftover` is the unused part.
  Status Advance(double dt, double& leftover);

 private:
  [[gnu::noinline]] Status AdvanceSequence(double dt, double& leftover);
  [[gnu::noinline]] void Start();
  [[gnu::noinline]] Status EndLoops(double& leftover);
  void Apply(double loopTime);
  void Complete();
};

}  // namespace detail
}  // namespace engine
