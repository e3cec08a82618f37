#pragma once
// An engine service that lives in a World (physics, input, tweens, renderer,
// audio, preference store...). Each service names its slot; within every
// step of World::Frame the services run in the order of their slots, which
// is written once, beside the frame, in World.cpp (kServiceOrder). The
// order they were added in does not matter.

namespace engine {

class World;
class SceneObject;

enum class ServiceSlot { Input, Widgets, Renderer, Prefs, Physics, Tweens, Audio, CameraRig, Haptics, Analytics, Other };

class Service {
 public:
  virtual ~Service() = default;
  virtual ServiceSlot slot() const { return ServiceSlot::Other; }  // Other: after all, in the order added
  virtual void PollInput(World&) {}              // step 1
  virtual void FixedStep(World&, double dt) {}   // step 4: one physics tick
  virtual void AfterUpdate(World&) {}            // step 7: tweens
  virtual void AfterLateUpdate(World&) {}        // step 8: camera rig
  virtual void Render(World&) {}                 // step 9
  virtual void EndOfFrame(World&) {}             // after destruction (step 10)
};

namespace detail {
int NextServiceTypeId();
template <class T>
inline const int kServiceTypeId = NextServiceTypeId();
}  // namespace detail

}  // namespace engine
