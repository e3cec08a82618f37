#include "engine/tween/TweenState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"

namespace engine::detail {

namespace {
// Scaled time is a sum of frame steps; a tween that ends on a frame boundary
// ends in that frame, not one later.
constexpr double kSlack = 1e-9;
}  // namespace

bool TweenState::TargetGone() const { return HasTarget() && (life.expired() || owner->destroyed()); }

bool TweenState::Targets(const SceneObject& o) const {
  if (HasTarget()) return !life.expired() && owner == &o;
  for (auto& c : children)
    if (c->Targets(o)) return true;
  return false;
}

TweenState::Status TweenState::Advance(double dt, double& leftover) {
  leftover = 0;
  if (kind == Kind::Sequence) return AdvanceSequence(dt, leftover);
  if (TargetGone()) [[unlikely]]
    return Status::Gone;
  if (!started) [[unlikely]]
    Start();
  elapsed += dt;
  // The frame of a tween in the middle of a loop; loop ends out of line.
  if (duration > kSlack && elapsed < duration - kSlack) [[likely]] {
    Apply(elapsed / duration);
    return Status::Running;
  }
  return EndLoops(leftover);
}

void TweenState::Start() {
  // The start value is read when the tween begins to play, so an appended
  // tween starts where the one before it left the transform.
  started = true;
  if (kind == Kind::Scale) from = transform->localScale();
  if (kind == Kind::LocalMove || kind == Kind::LocalMoveAxis) from = transform->localPosition();
  if (kind == Kind::WorldMove) from = transform->position();
}

TweenState::Status TweenState::EndLoops(double& leftover) {
  const int total = loops < 0 ? -1 : std::max(loops, 1);
  if (duration <= kSlack) {
    loopsDone = total < 0 ? 0 : total - 1;
    Apply(1.0);
    leftover = elapsed;
    Complete();
    return Status::Completed;
  }
  const double ended = std::floor((elapsed + kSlack) / duration);  // loops finished now, >= 1
  if (total >= 0 && loopsDone + ended >= total) {
    leftover = std::max(0.0, elapsed - (total - loopsDone) * duration);
    loopsDone = total - 1;
    Apply(1.0);
    Complete();
    return Status::Completed;
  }
  // Only the parity of an endless loop's count matters.
  loopsDone = total < 0 ? static_cast<int>((loopsDone + static_cast<long long>(ended)) % 2)
                        : loopsDone + static_cast<int>(ended);
  elapsed = std::max(0.0, elapsed - ended * duration);
  Apply(elapsed / duration);
  return Status::Running;
}

TweenState::Status TweenState::AdvanceSequence(double dt, double& leftover) {
  double remaining = dt;
  while (current < children.size()) {
    std::shared_ptr<TweenState> child = children[current];
    if (child->killed) {
      ++current;
      continue;
    }
    double left = 0;
    const Status s = child->Advance(remaining, left);
    if (s == Status::Gone || killed) return Status::Gone;  // a callback may kill the sequence
    if (s == Status::Running) return Status::Running;
    remaining = left;
    ++current;
  }
  leftover = remaining;
  Complete();
  return Status::Completed;
}

void TweenState::Apply(double loopTime) {
  if (!HasTarget()) return;
  const bool forward = loopType == LoopType::Restart || loopsDone % 2 == 0;
  const float p = EaseValue(ease, static_cast<float>(forward ? loopTime : 1.0 - loopTime));
  const vec3 v = from + (to - from) * p;
  switch (kind) {
    case Kind::Scale:
      transform->SetLocalScale(v);
      break;
    case Kind::LocalMove:
      transform->SetLocalPosition(v);
      break;
    case Kind::LocalMoveAxis: {
      vec3 local = transform->localPosition();  // other axes stay free for other tweens
      local[axis] = v[axis];
      transform->SetLocalPosition(local);
      break;
    }
    case Kind::WorldMove:
      transform->SetPosition(v);
      break;
    default:
      break;
  }
}

void TweenState::Complete() {
  finished = true;
  if (onComplete) {
    auto fn = onComplete;  // the callback may replace or drop its own slot
    fn();
  }
}

}  // namespace engine::detail
