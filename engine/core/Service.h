#pragma once
// An engine service that lives in a World (physics, input, tweens, renderer,
// audio, preference store...). The frame hooks are called in the order the
// services were added; see World::Frame for where each one falls.

namespace engine {

class World;
class SceneObject;

class Service {
 public:
  virtual ~Service() = default;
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
