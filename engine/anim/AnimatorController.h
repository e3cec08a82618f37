#pragma once
// The data behind an Animator: parameters, states with their clips, and the
// transitions between them, read from content/animators/NAME.json. Every
// name is turned into an index or a hash here, once; an Animator's frame
// works on those only. The file format is described in
// AnimatorControllerLoader.h.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Fields.h"

namespace engine {

enum class AnimatorParameterType { Trigger, Bool, Float };

struct AnimatorParameter {
  std::string name;
  int hash = 0;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  bool defaultBool = false;
  float defaultFloat = 0;
};

struct AnimatorCondition {
  enum class Mode { If, IfNot, Greater, Less };
  int parameter = 0;  // index into the controller's parameters
  Mode mode = Mode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int target = 0;  // index into the controller's states
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0;         // in lengths of the state's clip
  float duration = 0.1f;      // cross-fade, seconds
  bool canTransitionToSelf = false;  // "any state" transitions only
};

struct AnimatorState {
  std::string name;
  int hash = 0;
  int clip = -1;  // index into the controller's clips, -1 for none
  float speed = 1;
  std::vector<AnimatorTransition> transitions;
};

class AnimatorController {
 public:
  // Same function as Animator::StringToHash.
  static int Hash(std::string_view name);

  std::string name;
  std::string source;  // file, for messages
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyState;  // tried first, from every state
  std::vector<AnimationClip> clips;
  std::vector<std::string> bones;  // every bone some clip moves
  int entry = 0;

  int FindParameter(int hash) const;  // -1 if none
  // Lists the parameters' hashes side by side for FindParameter; the loader
  // calls it once the parameters are read.
  void IndexParameters();
  int FindState(int hash) const;
  // Seconds that one exit-time unit stands for in the state: its clip's
  // length, or one second for a still pose or no clip.
  float StateLength(int state) const;

  // content/animators/NAME.json, read once per process while the file is
  // unchanged. Throws ContentError naming the file and the place.
  static std::shared_ptr<const AnimatorController> LoadNamed(const std::string& name);
  static std::shared_ptr<const AnimatorController> Load(const std::filesystem::path& file);

 private:
  // The characters set parameters every frame: a lookup reads these, not
  // the entries with their names. Used while there are as many as entries.
  std::vector<int> parameterHashes_;
};

// An Animator's "controller" field: the controller's name in the scene.
template <>
struct FieldTraits<std::shared_ptr<const AnimatorController>> {
  static void Read(const Json& j, std::shared_ptr<const AnimatorController>& v, FieldContext&);
  static Json Write(const std::shared_ptr<const AnimatorController>& v, FieldContext&);
};

}  // namespace engine
