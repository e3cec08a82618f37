#pragma once
// A camera placement computed every frame by the CameraRig service, after
// LateUpdate: body (position: follow a target at an offset, with damping,
// or stay where the object is), aim (orientation: look at a target, or keep
// the object's), noise (a small deterministic shake), finalize. Extensions
// on the same object are called after each stage. The result is written to
// `drivenObject` (the main camera's object), or to this object if unset.
#include <vector>

#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"

namespace engine {

class CameraExtension;

class VirtualCamera : public Component {
 public:
  int priority = 10;  // of several cameras driving one object, the highest wins
  Ref<SceneObject> follow;
  Ref<SceneObject> lookAt;
  vec3 followOffset{0.f, 0.f, -10.f};  // world axes
  vec3 damping{0.f};  // per axis: time constant in seconds; 0 follows at once
  float aimDamping = 0;
  vec3 noiseAmplitude{0.f};  // world units per axis
  float noiseFrequency = 1;  // Hz
  bool ignoreTimeScale = false;
  Ref<SceneObject> drivenObject;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The object the result goes to.
  SceneObject& Driven() const;
  // Jumps to the next result instead of damping toward it (after a teleport).
  void Snap() { warm_ = false; }
  // The state of the last run.
  const CameraState& State() const { return state_; }

  // One pass of the pipeline; the rig calls it once a frame.
  void RunPipeline(float deltaTime);

  // Whether a camera was ever enabled in a world without a rig (which a rig
  // added afterwards must then look for).
  static bool AnyEnabledWithoutRig();

 private:
  [[gnu::noinline, gnu::cold]] void FindExtensions();
  [[gnu::noinline]] void CallExtensions(CameraStage stage, CameraState& state, float dt);
  void Extensions(CameraStage stage, CameraState& state, float dt) {
    if (extensionStages_ & (1u << static_cast<unsigned>(stage))) CallExtensions(stage, state, dt);
  }
  [[gnu::noinline]] vec3 FollowBody(const SceneObject& target, float dt) const;
  [[gnu::noinline, gnu::cold]] quat WithoutCorrection(const quat& now) const;
  [[gnu::noinline, gnu::cold]] void Aim(const SceneObject& target, CameraState& s, float dt) const;
  [[gnu::noinline, gnu::cold]] void RawPose(CameraState& s, bool self, float dt) const;
  [[gnu::noinline, gnu::cold]] void AddNoise(CameraState& s, float dt);
  [[gnu::noinline]] void Write(const CameraState& s, bool self);

  CameraState state_;
  bool warm_ = false;
  vec3 previousPosition_{0.f};
  quat previousOrientation_{1.f, 0.f, 0.f, 0.f};
  // What went into this object's own transform last frame. Unmoved, the
  // raw pose is reused; moved by someone else, the corrections are taken
  // out of the new pose. Either way they never pile up.
  bool wrote_ = false;
  bool wroteOwnRoot_ = false;  // the last write went to this object, which had no parent
  vec3 writtenPosition_{0.f}, writtenCorrection_{0.f}, writtenRaw_{0.f};
  quat writtenOrientation_{1.f, 0.f, 0.f, 0.f}, writtenOrientationCorrection_{1.f, 0.f, 0.f, 0.f},
      writtenRawOrientation_{1.f, 0.f, 0.f, 0.f};
  double noiseTime_ = 0;
  // The extensions on this object, in component order, found again only
  // when its components change.
  struct Extension {
    CameraExtension* c;
    unsigned stages;
  };
  std::vector<Extension> extensions_;
  unsigned extensionStages_ = 0;  // the stages any of them is called after
  uint32_t extensionsVersion_ = 0;
  bool extensionsKnown_ = false;
};

}  // namespace engine
