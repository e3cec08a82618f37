#include "engine/camera/CameraRig.h"

#include <algorithm>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/World.h"

namespace engine {

void CameraRig::Add(VirtualCamera& vcam) {
  for (auto& e : cameras_)
    if (e.vcam.get() == &vcam) return;
  cameras_.push_back({Ref<VirtualCamera>(&vcam), nextOrder_++});
}

void CameraRig::Remove(VirtualCamera& vcam) {
  std::erase_if(cameras_, [&](const Entry& e) { return e.vcam.get() == &vcam || !e.vcam; });
}

bool CameraRig::Before(const Entry& a, const Entry& b) {
  return a.vcam->priority != b.vcam->priority ? a.vcam->priority < b.vcam->priority : a.order < b.order;
}

void CameraRig::Scan(World& world) {
  // Cameras enabled before the rig was installed.
  scanned_ = true;
  if (VirtualCamera::AnyEnabledWithoutRig())
    for (VirtualCamera* v : world.Enabled<VirtualCamera>())
      if (v->isActiveAndEnabled()) Add(*v);
}

void CameraRig::Tidy() {
  std::erase_if(cameras_, [](const Entry& e) { return !e.vcam; });
  if (!std::is_sorted(cameras_.begin(), cameras_.end(), Before))
    std::stable_sort(cameras_.begin(), cameras_.end(), Before);
}

void CameraRig::Run(VirtualCamera& v, const Time& t) {
  if (!v.isActiveAndEnabled() || v.gameObject().destroyed()) return;
  v.RunPipeline(static_cast<float>(v.ignoreTimeScale ? t.unscaledDeltaTime : t.deltaTime));
}

void CameraRig::AfterLateUpdate(World& world) {
  if (!scanned_) [[unlikely]]
    Scan(world);
  // The usual rig drives one camera: it is sorted, and no other camera's
  // extensions run before it to remove it.
  if (cameras_.size() == 1) [[likely]]
    if (VirtualCamera* v = cameras_[0].vcam.get()) {
      Run(*v, world.time());
      return;
    }
  RunAll(world);
}

void CameraRig::RunAll(World& world) {
  // Nearly every frame nothing died and no priority changed; the sort and
  // the erase stay out of line.
  bool tidy = true;
  for (size_t i = 0; i < cameras_.size() && tidy; ++i)
    tidy = cameras_[i].vcam && (i == 0 || (cameras_[i - 1].vcam && Before(cameras_[i - 1], cameras_[i])));
  if (!tidy) [[unlikely]]
    Tidy();
  // An extension may disable or destroy a camera while the rig runs.
  running_.clear();
  for (auto& e : cameras_) running_.push_back(e.vcam.get());
  for (size_t i = 0; i < running_.size(); ++i) {
    VirtualCamera* v = running_[i];
    bool alive = false;
    for (auto& e : cameras_) alive = alive || e.vcam.get() == v;
    if (alive) Run(*v, world.time());
  }
}

}  // namespace engine
