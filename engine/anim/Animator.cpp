/*
 * Runs a state machine over a shared controller and turns the current state into a bone pose.
 * Setters write into values_; Evaluate then advances the clocks, tries the transitions, works out
 * the fade weight and lets Pose sample the clip and blend. The values, state and bones belong to
 * the controller in resetFor_, so Ready must come before they are used: it resets them when the
 * controller_ field was replaced from outside.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <limits>

#include "engine/core/FieldIO.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

void Animator::Fields(FieldVisitor& v) {
  v("controller", controller_);
  v("speed", speed);
  v("unscaledTime", unscaledTime);
  v("writeTransforms", writeTransforms);
}

void Animator::Awake() { Reset(); }

void Animator::LateUpdate() {
  const Time& t = world().time();
  Evaluate(static_cast<float>(unscaledTime ? t.unscaledDeltaTime : t.deltaTime));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  // Put the rest pose back before the bones are dropped: the next Rebind reads it from the
  // transforms, and would otherwise take the last animated pose for it.
  if (bound_ && writeTransforms)
    for (Bone& b : bones_)
      if (SceneObject* o = b.object.get()) {
        o->transform().SetLocalRotation(b.restRotation);
        o->transform().SetLocalPosition(b.restPosition);
      }
  controller_ = std::move(c);
  Reset();
}

void Animator::Reset() {
  resetFor_ = controller_.get();
  ValuesChanged();
  values_.clear();
  warned_.clear();
  bones_.clear();
  bound_ = false;
  fading_ = false;
  quiet_ = false;
  stateTime_ = 0;
  state_ = 0;
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters)
    values_.push_back(p.type == AnimatorParameterType::Bool ? (p.defaultBool ? 1.f : 0.f)
                      : p.type == AnimatorParameterType::Float ? p.defaultFloat
                                                              : 0.f);
  SetState(controller_->entry);
  // Sized but not bound: the next Evaluate sees bound_ false and calls Rebind to look the objects
  // up.
  bones_.resize(controller_->bones.size());
}

bool Animator::Ready() {
  if (controller_.get() != resetFor_) Reset();
  return controller_ != nullptr;
}

// Ids are parameter or state hashes, and 0 stands for having no controller. Reset empties the
// list, so a new controller warns afresh.
void Animator::WarnOnce(int id, const std::string& text) {
  if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
  warned_.push_back(id);
  Log::Warning("Animator on " + gameObject().Path() + ": " + text);
}

void Animator::SetValue(int id, std::string_view name, AnimatorParameterType type, float value) {
  // Spelled only for a warning: the characters set parameters every frame.
  const auto shown = [&] { return name.empty() ? "#" + std::to_string(id) : "'" + std::string(name) + "'"; };
  if (!Ready()) {
    WarnOnce(0, "no controller; parameter " + shown() + " ignored");
    return;
  }
  const int i = controller_->FindParameter(id);
  if (i < 0) {
    WarnOnce(id, "no parameter " + shown());
    return;
  }
  if (controller_->parameters[i].type != type) {
    WarnOnce(id, "parameter " + shown() + " has another type");
    return;
  }
  // The characters set some every frame to what they were.
  if (values_[i] != value) {
    // A new value can make a failed condition hold, so the next Evaluate must try the transitions
    // again.
    quiet_ = false;
    ValuesChanged();
  }
  values_[i] = value;
}

float Animator::GetValue(int id) const {
  // Being const, this cannot reset; it answers 0 while values_ still belongs to another
  // controller.
  if (!controller_ || controller_.get() != resetFor_) return 0;
  const int i = controller_->FindParameter(id);
  return i < 0 ? 0.f : values_[i];
}

const std::string& Animator::CurrentStateName() const {
  static const std::string none;
  return controller_ ? controller_->states[state_].name : none;
}

int Animator::CurrentStateHash() const { return controller_ ? controller_->states[state_].hash : 0; }

float Animator::NormalizedTime() const {
  // StateLength is above zero even for a still pose, so the division holds. Loops count on past 1:
  // 3 seconds into a 2 second clip is 1.5.
  return controller_ ? stateTime_ / controller_->StateLength(state_) : 0.f;
}

void Animator::Play(int hash) {
  if (!Ready()) return;
  const int s = controller_->FindState(hash);
  if (s < 0) {
    WarnOnce(hash, "no state #" + std::to_string(hash));
    return;
  }
  SetState(s);
  stateTime_ = 0;
  // Dropping a running fade makes the next Pose use full weight, which is what enters the state at
  // once.
  fading_ = false;
  quiet_ = false;
}

int Animator::FindBone(std::string_view name) const {
  if (!controller_) return -1;
  for (size_t i = 0; i < controller_->bones.size(); ++i)
    if (controller_->bones[i] == name) return static_cast<int>(i);
  return -1;
}

Transform* Animator::BoneTransform(int i) const {
  SceneObject* o = bones_.at(i).object.get();
  return o ? &o->transform() : nullptr;
}

void Animator::Rebind() {
  if (!Ready()) return;
  std::vector<std::string> missing;
  for (size_t i = 0; i < bones_.size(); ++i) {
    Bone& b = bones_[i];
    SceneObject* o = gameObject().FindInHierarchy(controller_->bones[i]);
    // A bone found before keeps the rest pose it had then, not the pose we wrote.
    if (o != b.object.get() || !bound_) {
      b = Bone{};
      b.object = o;
      if (o) {
        b.restRotation = o->transform().localRotation();
        b.restPosition = o->transform().localPosition();
      }
      // The fade's start is set too, so a transition fired before the first Pose blends from the
      // rest pose.
      b.rotation = b.fromRotation = b.restRotation;
      b.position = b.fromPosition = b.restPosition;
    }
    if (!o) missing.push_back(controller_->bones[i]);
  }
  bound_ = true;
  if (missing.empty()) return;
  std::string list;
  for (auto& m : missing) list += (list.empty() ? "" : ", ") + m;
  // A character without a rig still runs its states; only a partial rig is suspect.
  if (missing.size() == bones_.size())
    Log::Info("Animator on " + gameObject().Path() + ": no bones of " + controller_->name + ", states only");
  else
    Log::Warning("Animator on " + gameObject().Path() + ": bones missing: " + list);
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // The exit time is a lower bound, not a moment: with 0.8 the test passes at 0.8 and at every
  // later time in the state.
  if (t.hasExitTime && NormalizedTime() < t.exitTime) return false;
  for (const AnimatorCondition& c : t.conditions) {
    const float v = values_[c.parameter];
    switch (c.mode) {
      case AnimatorCondition::Mode::If: if (v == 0) return false; break;
      case AnimatorCondition::Mode::IfNot: if (v != 0) return false; break;
      // Greater and Less are both strict, so a value equal to the threshold passes neither.
      case AnimatorCondition::Mode::Greater: if (!(v > c.threshold)) return false; break;
      case AnimatorCondition::Mode::Less: if (!(v < c.threshold)) return false; break;
    }
  }
  return true;
}

// Fires at most one transition per call: the first that holds, with the any-state list ahead of
// the state's own. The order in the lists is therefore their priority.
bool Animator::TryTransition() {
  const AnimatorTransition* fired = nullptr;
  for (const AnimatorTransition& t : controller_->anyState) {
    if (t.target == state_ && !t.canTransitionToSelf) continue;
    if (ConditionsHold(t)) {
      fired = &t;
      break;
    }
  }
  if (!fired)
    for (const AnimatorTransition& t : controller_->states[state_].transitions)
      if (ConditionsHold(t)) {
        fired = &t;
        break;
      }
  if (!fired) {
    // Every transition failed: one past its exit time on its conditions,
    // which hold still until a value is set; the others on a time that has
    // yet to come.
    const float now = NormalizedTime();
    // With exit times 0.5 and 0.9 and now at 0.6, due becomes 0.9 and the tries pause until then.
    // It stays infinite when no exit time lies ahead, so only a change of value or state ends the
    // quiet.
    float due = std::numeric_limits<float>::infinity();
    const auto wait = [&](const AnimatorTransition& t) {
      if (t.hasExitTime && now < t.exitTime) due = std::min(due, t.exitTime);
    };
    // Leaves out the same self-targeting entries as the search above, since reaching their exit
    // time could not fire them.
    for (const AnimatorTransition& t : controller_->anyState)
      if (t.target != state_ || t.canTransitionToSelf) wait(t);
    for (const AnimatorTransition& t : controller_->states[state_].transitions) wait(t);
    quiet_ = true;
    quietBelow_ = due;
    quietLength_ = controller_->StateLength(state_);
    return false;
  }
  // Uses up only the triggers this transition tested; others stay set for a later one.
  for (const AnimatorCondition& c : fired->conditions)
    if (controller_->parameters[c.parameter].type == AnimatorParameterType::Trigger) values_[c.parameter] = 0;
  ValuesChanged();
  Enter(fired->target, fired->duration);
  return true;
}

void Animator::SetState(int state) {
  state_ = state;
  const auto& states = controller_->states;
  stateSpeed_ = static_cast<size_t>(state) < states.size() ? states[static_cast<size_t>(state)].speed : 1.f;
}

void Animator::Enter(int state, float fade) {
  SetState(state);
  quiet_ = false;
  stateTime_ = 0;
  // Fade from wherever the bones are now, even in the middle of another fade.
  for (Bone& b : bones_) {
    b.fromRotation = b.rotation;
    b.fromPosition = b.position;
  }
  // A duration of 0 leaves fading_ false, so Evaluate does not divide by it and the new state
  // shows at once.
  fading_ = fade > 0;
  fadeTime_ = 0;
  fadeDuration_ = fade;
}

void Animator::Evaluate(float dt) {
  if (!Ready()) return;
  if (!bound_) Rebind();
  // The animator's speed scales both clocks, the state's speed only its own, so a fade lasts
  // equally long whatever state it enters.
  dt *= speed;
  stateTime_ += dt * stateSpeed_;
  // Comes before the transition try, so a fade started in this call has weight 0 and the bones
  // hold their pose for this frame.
  if (fading_) fadeTime_ += dt;
  // The normalized time as NormalizedTime() has it: the state and its
  // length stay what they were while the animator is quiet.
  if (!quiet_ || !(stateTime_ / quietLength_ < quietBelow_)) TryTransition();
  float w = 1;
  if (fading_) {
    w = fadeTime_ / fadeDuration_;
    if (w >= 1) {
      fading_ = false;
      w = 1;
    }
  }
  // Bones carry only what is drawn: unseen, the states and fades still run
  // (gameplay reads them) and the poses are left alone.
  if (world().drawn()) Pose(w);
}

void Animator::Pose(float w) {
  const size_t n = bones_.size();
  // Sample leaves bones without a curve alone, so start from no offset; those bones then go to
  // their rest pose.
  offsetRotation_.assign(n, quat(1, 0, 0, 0));
  offsetPosition_.assign(n, vec3(0.f));
  const int clip = controller_->states[state_].clip;
  if (clip >= 0) {
    const AnimationClip& c = controller_->clips[clip];
    c.Sample(c.LocalTime(stateTime_), offsetRotation_, offsetPosition_);
  }
  for (size_t i = 0; i < n; ++i) {
    Bone& b = bones_[i];
    // The offset stands on the left to turn the bone in its parent's frame; swapped, it would turn
    // about the bone's own axes.
    const quat target = glm::normalize(offsetRotation_[i] * b.restRotation);
    const vec3 targetPos = b.restPosition + offsetPosition_[i];
    b.rotation = w < 1 ? glm::normalize(glm::slerp(b.fromRotation, target, w)) : target;
    b.position = w < 1 ? glm::mix(b.fromPosition, targetPos, w) : targetPos;
    SceneObject* o = b.object.get();
    // The pose is already stored in b, so BoneLocalRotation and BoneLocalPosition have it even
    // when nothing is written.
    if (!writeTransforms || !o) continue;
    Transform& t = o->transform();
    // Unchanged bones keep their version, so pose mirrors see no motion.
    if (t.localRotation() != b.rotation) t.SetLocalRotation(b.rotation);
    if (t.localPosition() != b.position) t.SetLocalPosition(b.position);
  }
}

}  // namespace engine
