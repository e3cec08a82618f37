#pragma once
// The tween service: animations of transforms on the scaled clock, updated
// after the frame's routines (World::Frame step 7). An animation belongs to
// its target object and ends quietly with it.
//
//   auto* tweens = world.GetService<Tweens>();
//   tweens->Scale(label.transform(), vec3(1.5f), 2).OnComplete([&] { box.SetActive(false); });
//   tweens->Scale(t, s * 1.12f, 2).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
//   tweens->Sequence().Append(tweens->LocalMove(t, p, 0.6)).Append(tweens->Move(t, end, 0.8)
//       .SetEase(Ease::InBack)).OnComplete(done);
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Service.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"

namespace engine {

class SceneObject;
class Transform;

class Tweens final : public Service {
 public:
  ServiceSlot slot() const override { return ServiceSlot::Tweens; }
  explicit Tweens(World& world);
  ~Tweens() override;

  // Each starts from the transform's value at the moment it begins to play.
  Tween Scale(Transform& target, const vec3& localScale, double duration);
  Tween LocalMove(Transform& target, const vec3& localPosition, double duration);
  Tween LocalMoveX(Transform& target, float x, double duration) { return LocalMoveAxis(target, 0, x, duration); }
  Tween LocalMoveY(Transform& target, float y, double duration) { return LocalMoveAxis(target, 1, y, duration); }
  Tween LocalMoveZ(Transform& target, float z, double duration) { return LocalMoveAxis(target, 2, z, duration); }
  Tween Move(Transform& target, const vec3& worldPosition, double duration);
  TweenSequence Sequence();

  // Kills every animation of the object (and every sequence with one); returns how many.
  int KillTweensOf(const SceneObject& object);
  int ActiveCount() const;

  void AfterUpdate(World& world) override;

 private:
  Tween LocalMoveAxis(Transform& target, int axis, float value, double duration);
  std::shared_ptr<detail::TweenState> Make(Transform& target, const vec3& to, double duration);
  [[gnu::noinline]] void DropOver();

  const Time& time_;
  std::vector<std::shared_ptr<detail::TweenState>> playing_;
};

}  // namespace engine
