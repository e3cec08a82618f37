#pragma once
// Plays a controller's states on a character: parameters set by game code
// drive transitions, the current state's clip poses the named descendant
// bones, and a change of state cross-fades from the pose it leaves.
//
// Runs in LateUpdate, after the game's Update and the routines, so a
// trigger set during the frame takes effect in the same frame. A trigger
// stays set until a transition uses it or it is reset. With writeTransforms
// off the pose is only computed, for a ragdoll's drives to follow.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
 public:
  float speed = 1;             // scales the whole animator's time
  bool unscaledTime = false;   // real time instead of the game's scaled clock
  bool writeTransforms = true;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;

  // Parameter and state ids; compute once, not per frame.
  static int StringToHash(std::string_view name) { return AnimatorController::Hash(name); }

  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  // Resets the parameters to their defaults and enters the entry state.
  void SetController(std::shared_ptr<const AnimatorController> c);

  void SetTrigger(int id) { SetValue(id, {}, AnimatorParameterType::Trigger, 1); }
  void SetTrigger(std::string_view name) { SetValue(StringToHash(name), name, AnimatorParameterType::Trigger, 1); }
  void ResetTrigger(int id) { SetValue(id, {}, AnimatorParameterType::Trigger, 0); }
  void ResetTrigger(std::string_view name) { SetValue(StringToHash(name), name, AnimatorParameterType::Trigger, 0); }
  void SetBool(int id, bool on) { SetValue(id, {}, AnimatorParameterType::Bool, on ? 1.f : 0.f); }
  void SetBool(std::string_view name, bool on) {
    SetValue(StringToHash(name), name, AnimatorParameterType::Bool, on ? 1.f : 0.f);
  }
  void SetFloat(int id, float v) { SetValue(id, {}, AnimatorParameterType::Float, v); }
  void SetFloat(std::string_view name, float v) { SetValue(StringToHash(name), name, AnimatorParameterType::Float, v); }
  bool GetBool(int id) const { return GetValue(id) != 0; }
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  bool IsTriggerSet(int id) const { return GetValue(id) != 0; }
  bool IsTriggerSet(std::string_view name) const { return IsTriggerSet(StringToHash(name)); }
  float GetFloat(int id) const { return GetValue(id); }
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  bool HasParameter(int id) const { return controller_ && controller_->FindParameter(id) >= 0; }
  // Changes whenever a parameter's value may have: set to another value, a
  // trigger used by a transition, a reset. 0 while a reset is due. A caller
  // that sets a value every frame can skip the set while this and its own
  // value stay the same, and the lookup with it.
  uint32_t valuesVersion() const { return controller_.get() == resetFor_ ? valuesVersion_ : 0; }

  // The state being played; during a cross-fade, the one faded into.
  const std::string& CurrentStateName() const;
  int CurrentStateHash() const;
  bool IsInState(int hash) const { return controller_ && CurrentStateHash() == hash; }
  bool IsInState(std::string_view name) const { return IsInState(StringToHash(name)); }
  float CurrentStateTime() const { return stateTime_; }  // seconds since it was entered
  float NormalizedTime() const;                        // in lengths of its clip
  bool IsInTransition() const { return fading_; }
  // Enters a state at once, without a cross-fade.
  void Play(int hash);
  void Play(std::string_view state) { Play(StringToHash(state)); }

  // The pose: one entry per bone of the controller, in its order.
  int BoneCount() const { return static_cast<int>(bones_.size()); }
  int FindBone(std::string_view name) const;
  const std::string& BoneName(int i) const { return controller_->bones.at(i); }
  Transform* BoneTransform(int i) const;  // null if the character has no such bone
  const quat& BoneLocalRotation(int i) const { return bones_.at(i).rotation; }
  const vec3& BoneLocalPosition(int i) const { return bones_.at(i).position; }

  // Finds the bones again (after the hierarchy changed); done by itself on
  // the first evaluation.
  void Rebind();
  // Advances by dt seconds (before speed) and poses the bones.
  void Evaluate(float dt);

 private:
  struct Bone {
    Ref<SceneObject> object;
    quat restRotation{1, 0, 0, 0};
    vec3 restPosition{0.f};
    quat rotation{1, 0, 0, 0};  // the current pose
    vec3 position{0.f};
    quat fromRotation{1, 0, 0, 0};  // the pose a cross-fade starts from
    vec3 fromPosition{0.f};
  };

  void Reset();
  void ValuesChanged() { valuesVersion_ = valuesVersion_ == UINT32_MAX ? 1 : valuesVersion_ + 1; }
  bool Ready();  // resets after the field was read anew
  void SetValue(int id, std::string_view name, AnimatorParameterType type, float value);
  float GetValue(int id) const;
  void WarnOnce(int id, const std::string& text);
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool TryTransition();
  void SetState(int state);  // with a controller
  void Enter(int state, float fade);
  void Pose(float fadeWeight);  // 1: the state's own pose

  std::shared_ptr<const AnimatorController> controller_;
  const AnimatorController* resetFor_ = nullptr;  // the controller values_ and state_ belong to
  uint32_t valuesVersion_ = 1;                    // never 0
  std::vector<float> values_;  // by parameter index; triggers and bools are 0 or 1
  int state_ = 0;
  float stateSpeed_ = 1;  // the state's own speed, kept here: a quiet frame reads no controller
  // No transition fired in the last try and none can fire until a value is
  // set, the state changes or the normalized time reaches quietBelow_ (the
  // nearest exit time not yet reached then): the try is skipped.
  bool quiet_ = false;
  float quietBelow_ = 0;
  float quietLength_ = 1;  // the state's length, for its normalized time
  float stateTime_ = 0;
  bool fading_ = false;
  float fadeTime_ = 0;
  float fadeDuration_ = 0;
  bool bound_ = false;
  std::vector<Bone> bones_;
  std::vector<quat> offsetRotation_;  // scratch, per bone
  std::vector<vec3> offsetPosition_;
  std::vector<int> warned_;
};

}  // namespace engine
