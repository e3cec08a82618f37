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

// The frame's hooks, one bit each.
enum ServiceHook : unsigned {
  kPollInputHook = 1u << 0,
  kFixedStepHook = 1u << 1,
  kAfterUpdateHook = 1u << 2,
  kAfterLateUpdateHook = 1u << 3,
  kRenderHook = 1u << 4,
  kEndOfFrameHook = 1u << 5,
};
inline constexpr int kServiceHookCount = 6;

class Service {
 public:
  virtual ~Service() = default;
  virtual ServiceSlot slot() const { return ServiceSlot::Other; }  // Other: after all, in the order added
  virtual void PollInput(World&) { unused_ |= kPollInputHook; }              // step 1
  virtual void FixedStep(World&, double dt) { unused_ |= kFixedStepHook; }   // step 4: one physics tick
  virtual void AfterUpdate(World&) { unused_ |= kAfterUpdateHook; }          // step 7: tweens
  virtual void AfterLateUpdate(World&) { unused_ |= kAfterLateUpdateHook; }  // step 8: camera rig
  virtual void Render(World&) { unused_ |= kRenderHook; }                    // step 9
  virtual void EndOfFrame(World&) { unused_ |= kEndOfFrameHook; }            // after destruction (step 10)

  // The hooks found left to the defaults above (each says so when called):
  // they do nothing, so the world stops calling them.
  unsigned unusedHooks() const { return unused_; }

 private:
  unsigned unused_ = 0;
};

namespace detail {
int NextServiceTypeId();
template <class T>
inline const int kServiceTypeId = NextServiceTypeId();
}  // namespace detail

}  // namespace engine
