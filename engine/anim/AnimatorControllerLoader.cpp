/*
 * Builds an AnimatorController from parsed JSON, turning names into indexes and stopping at the
 * first mistake with a ContentError that names the file and place. FromJson hands an empty
 * controller to a Reader, whose Read fills it in a fixed order: parameters, clips, state names,
 * state details, any-state transitions, entry. Each step looks up what earlier ones stored, so the
 * order must be kept: conditions need the parameters, states need the clips, and transitions need
 * all the state names. Since a mistake throws, a half-filled controller is not returned.
 */
#include "engine/anim/AnimatorControllerLoader.h"

#include <map>
#include <set>

namespace engine {

namespace {

// Fills a controller it only refers to, so that object must outlive it. Its lists are appended to
// and not cleared, so one Reader serves one Read of one file.
class Reader {
 public:
  Reader(AnimatorController& c, std::string file) : c_(c), file_(std::move(file)) {}

  // Callers build the place from the outside in, as in "states[1] 'Run': transitions[0]: to".
  // Because it does not return, the code after a failed check can rely on what was checked.
  [[noreturn]] void Fail(const std::string& place, const std::string& what) const {
    throw ContentError(file_ + ": " + place + ": " + what);
  }

  // Refusing unknown keys turns a misspelt optional key into an error; otherwise its default would
  // be used without a word.
  void Only(const Json& j, const std::string& place, const std::set<std::string>& keys) const {
    if (!j.is_object()) Fail(place, "expected an object, got " + j.dump());
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!keys.count(it.key())) Fail(place, "unknown key '" + it.key() + "'");
  }

  std::string Text(const Json& j, const char* key, const std::string& place) const {
    // Test for the key before j[key]: a const Json cannot add a missing one.
    if (!j.contains(key)) Fail(place, std::string("\"") + key + "\" is missing");
    if (!j[key].is_string() || j[key].get<std::string>().empty())
      Fail(place, std::string(key) + ": expected a name, got " + j[key].dump());
    return j[key].get<std::string>();
  }

  // The fallback stands in only for an absent key. One that is present with a null or a string
  // fails.
  float Number(const Json& j, const char* key, float fallback, const std::string& place) const {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) Fail(place, std::string(key) + ": expected a number, got " + j[key].dump());
    return j[key].get<float>();
  }

  bool Flag(const Json& j, const char* key, bool fallback, const std::string& place) const {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_boolean()) Fail(place, std::string(key) + ": expected true or false, got " + j[key].dump());
    return j[key].get<bool>();
  }

  void Read(const Json& root) {
    Only(root, "/", {"parameters", "clips", "entry", "states", "anyState"});
    if (root.contains("parameters")) ReadParameters(root["parameters"]);
    if (root.contains("clips")) ReadClips(root["clips"]);
    // An Animator indexes the states directly and starts at index 0 unless told otherwise, so
    // there must be at least one.
    if (!root.contains("states") || !root["states"].is_array() || root["states"].empty())
      Fail("states", "expected a list of at least one state");
    // Names first, so transitions may point forward.
    const Json& states = root["states"];
    for (size_t i = 0; i < states.size(); ++i) {
      const std::string place = "states[" + std::to_string(i) + "]";
      Only(states[i], place, {"name", "clip", "speed", "transitions"});
      AnimatorState s;
      s.name = Text(states[i], "name", place);
      s.hash = AnimatorController::Hash(s.name);
      // States are looked up by hash alone, so this refuses repeated names and also different
      // names that happen to share a hash.
      for (auto& other : c_.states)
        if (other.hash == s.hash) Fail(place, "state '" + s.name + "' clashes with state '" + other.name + "'");
      c_.states.push_back(std::move(s));
    }
    for (size_t i = 0; i < states.size(); ++i) {
      // The first pass stored one state for each entry, so the indexes match. The list no longer
      // grows here, which keeps this reference valid.
      AnimatorState& s = c_.states[i];
      const std::string place = "states[" + std::to_string(i) + "] '" + s.name + "'";
      // A state without a clip keeps -1: it still runs and can transition, while Pose gives its
      // bones the rest pose.
      if (states[i].contains("clip")) {
        const std::string clip = Text(states[i], "clip", place);
        auto it = clipIndex_.find(clip);
        if (it == clipIndex_.end()) Fail(place, "clip: no clip named '" + clip + "'");
        s.clip = it->second;
      }
      s.speed = Number(states[i], "speed", 1.f, place);
      if (states[i].contains("transitions"))
        s.transitions = ReadTransitions(states[i]["transitions"], place + ": transitions", false);
    }
    if (root.contains("anyState")) c_.anyState = ReadTransitions(root["anyState"], "anyState", true);
    // Without this key entry stays 0, the first state in the file.
    if (root.contains("entry")) {
      if (!root["entry"].is_string()) Fail("entry", "expected a state name, got " + root["entry"].dump());
      c_.entry = StateIndex(root["entry"].get<std::string>(), "entry");
    }
  }

 private:
  void ReadParameters(const Json& list) {
    if (!list.is_array()) Fail("parameters", "expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string place = "parameters[" + std::to_string(i) + "]";
      Only(list[i], place, {"name", "type", "default"});
      AnimatorParameter p;
      p.name = Text(list[i], "name", place);
      p.hash = AnimatorController::Hash(p.name);
      const std::string type = Text(list[i], "type", place);
      if (type == "trigger") p.type = AnimatorParameterType::Trigger;
      else if (type == "bool") p.type = AnimatorParameterType::Bool;
      else if (type == "float") p.type = AnimatorParameterType::Float;
      else Fail(place, "type: expected trigger, bool or float, got '" + type + "'");
      if (list[i].contains("default")) {
        // Reset starts triggers at 0 whatever the file says, so a default here would have no
        // effect.
        if (p.type == AnimatorParameterType::Trigger) Fail(place, "a trigger has no default");
        if (p.type == AnimatorParameterType::Bool) p.defaultBool = Flag(list[i], "default", false, place);
        else p.defaultFloat = Number(list[i], "default", 0.f, place);
      }
      for (auto& other : c_.parameters)
        if (other.hash == p.hash) Fail(place, "parameter '" + p.name + "' clashes with '" + other.name + "'");
      c_.parameters.push_back(std::move(p));
    }
    // Must follow the last push_back: ReadCondition finds parameters through this index once the
    // states are read.
    c_.IndexParameters();
  }

  void ReadClips(const Json& clips) {
    if (!clips.is_object()) Fail("clips", "expected an object of clips by name");
    for (auto it = clips.begin(); it != clips.end(); ++it) {
      const std::string place = "clips '" + it.key() + "'";
      const Json& cj = *it;
      Only(cj, place, {"length", "loop", "interpolation", "bones"});
      AnimationClip clip;
      clip.name = it.key();
      clip.loop = Flag(cj, "loop", false, place);
      if (cj.contains("interpolation")) {
        const std::string how = Text(cj, "interpolation", place);
        if (how != "linear" && how != "smooth")
          Fail(place, "interpolation: expected linear or smooth, got '" + how + "'");
        clip.smooth = how == "smooth";
      }
      // The latest key time over all the clip's curves, raised by ReadKeys, serves as the default
      // length. Curves ending at 0.5 and 0.8 give 0.8; an explicit length of 1 adds 0.2 seconds
      // after the last key, and 0.7 is refused.
      float last = 0;
      if (cj.contains("bones")) {
        if (!cj["bones"].is_object()) Fail(place, "bones: expected an object of curves by bone name");
        for (auto b = cj["bones"].begin(); b != cj["bones"].end(); ++b) {
          const std::string bplace = place + ": bones '" + b.key() + "'";
          Only(*b, bplace, {"rotation", "position"});
          AnimationClip::Curve curve;
          curve.bone = BoneIndex(b.key());
          // The three numbers of a rotation key pass through Euler into a quaternion, which Sample
          // can slerp; those of a position key are stored as they are.
          if (b->contains("rotation"))
            for (auto& [t, v] : ReadKeys((*b)["rotation"], bplace + ": rotation", last))
              curve.rotation.push_back({t, Euler(v)});
          if (b->contains("position"))
            for (auto& [t, v] : ReadKeys((*b)["position"], bplace + ": position", last))
              curve.position.push_back({t, v});
          clip.curves.push_back(std::move(curve));
        }
      }
      clip.length = Number(cj, "length", last, place);
      if (clip.length < last) Fail(place, "length: " + std::to_string(clip.length) + " is shorter than its keys");
      // LocalTime answers 0 for a length of 0, so such a loop would never move.
      if (clip.loop && clip.length <= 0) Fail(place, "a looping clip needs a length above 0");
      // Taken before the push_back, when the size is the index the clip is about to get.
      clipIndex_[clip.name] = static_cast<int>(c_.clips.size());
      c_.clips.push_back(std::move(clip));
    }
  }

  std::vector<std::pair<float, vec3>> ReadKeys(const Json& keys, const std::string& place, float& last) {
    if (!keys.is_array() || keys.empty()) Fail(place, "expected a list of [time, x, y, z] keys");
    std::vector<std::pair<float, vec3>> out;
    for (size_t k = 0; k < keys.size(); ++k) {
      const Json& key = keys[k];
      bool ok = key.is_array() && key.size() == 4;
      // The ok test in the loop stops it before key[n] is read from something that is not a list
      // of four.
      for (size_t n = 0; ok && n < 4; ++n) ok = key[n].is_number();
      if (!ok) Fail(place + "[" + std::to_string(k) + "]", "expected [time, x, y, z], got " + key.dump());
      const float t = key[0].get<float>();
      // Times must rise strictly: Segment searches a sorted list, and Sample divides by the gap
      // between neighbouring keys, which 0, 0.5, 0.5 would make zero.
      if (t < 0 || (!out.empty() && t <= out.back().first))
        Fail(place + "[" + std::to_string(k) + "]", "key times must start at 0 or later and rise");
      out.push_back({t, vec3(key[1].get<float>(), key[2].get<float>(), key[3].get<float>())});
      // Compared with the old value because last carries over from the clip's other curves, which
      // may end later than this one.
      last = std::max(last, t);
    }
    return out;
  }

  // Keeps the file's order, which TryTransition uses as priority. With any set, the list is the
  // any-state one and may use canTransitionToSelf; a state's own transition may name its own state
  // without that flag.
  std::vector<AnimatorTransition> ReadTransitions(const Json& list, const std::string& where, bool any) {
    if (!list.is_array()) Fail(where, "expected a list");
    std::vector<AnimatorTransition> out;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string place = where + "[" + std::to_string(i) + "]";
      const Json& tj = list[i];
      if (any) Only(tj, place, {"to", "conditions", "exitTime", "duration", "canTransitionToSelf"});
      else Only(tj, place, {"to", "conditions", "exitTime", "duration"});
      AnimatorTransition t;
      t.target = StateIndex(Text(tj, "to", place), place + ": to");
      // The key's presence counts, not its value: an exitTime of 0 is an exit time that has
      // already been reached on entry, and it satisfies the check for conditions below.
      t.hasExitTime = tj.contains("exitTime");
      t.exitTime = Number(tj, "exitTime", 0.f, place);
      t.duration = Number(tj, "duration", 0.1f, place);
      // A duration of 0 is allowed and means a cut without a cross-fade.
      if (t.duration < 0 || t.exitTime < 0) Fail(place, "exitTime and duration must not be negative");
      t.canTransitionToSelf = Flag(tj, "canTransitionToSelf", false, place);
      if (tj.contains("conditions")) {
        if (!tj["conditions"].is_array()) Fail(place, "conditions: expected a list");
        for (size_t k = 0; k < tj["conditions"].size(); ++k)
          t.conditions.push_back(ReadCondition(tj["conditions"][k], place + ": conditions[" + std::to_string(k) + "]"));
      }
      // It would fire on every frame.
      if (t.conditions.empty() && !t.hasExitTime) Fail(place, "a transition needs conditions or an exit time");
      out.push_back(std::move(t));
    }
    return out;
  }

  // Picks the comparison from the parameter's type, so a test that does not suit the type fails at
  // load and the Animator need not check it in each frame.
  AnimatorCondition ReadCondition(const Json& cj, const std::string& place) {
    Only(cj, place, {"parameter", "equals", "greater", "less"});
    const std::string name = Text(cj, "parameter", place);
    const int index = c_.FindParameter(AnimatorController::Hash(name));
    if (index < 0) Fail(place, "no parameter named '" + name + "'");
    AnimatorCondition c;
    c.parameter = index;
    const auto type = c_.parameters[index].type;
    // Counts the tests given, since each condition holds one mode and one threshold; a range takes
    // two conditions on the same parameter, which must both hold.
    const int tests = int(cj.contains("equals")) + int(cj.contains("greater")) + int(cj.contains("less"));
    if (tests > 1) Fail(place, "one of equals, greater or less, not several");
    if (type == AnimatorParameterType::Trigger) {
      if (tests) Fail(place, "trigger '" + name + "' takes no test");
      c.mode = AnimatorCondition::Mode::If;
    } else if (type == AnimatorParameterType::Bool) {
      if (cj.contains("greater") || cj.contains("less")) Fail(place, "bool '" + name + "' takes only equals");
      // Without equals a bool is tested for true; equals false becomes IfNot.
      c.mode = Flag(cj, "equals", true, place) ? AnimatorCondition::Mode::If : AnimatorCondition::Mode::IfNot;
    } else {
      // This also refuses equals on a float, as at most one test is present by now.
      if (!cj.contains("greater") && !cj.contains("less"))
        Fail(place, "float '" + name + "' needs greater or less");
      c.mode = cj.contains("greater") ? AnimatorCondition::Mode::Greater : AnimatorCondition::Mode::Less;
      // The chosen key is known to be present, so the fallback of 0 is not used.
      c.threshold = Number(cj, cj.contains("greater") ? "greater" : "less", 0.f, place);
    }
    return c;
  }

  int StateIndex(const std::string& name, const std::string& place) const {
    const int i = c_.FindState(AnimatorController::Hash(name));
    // The name is compared as well, because an unknown name could share its hash with an existing
    // state and be taken for it.
    if (i < 0 || c_.states[i].name != name) Fail(place, "no state named '" + name + "'");
    return i;
  }

  // Adds a bone the first time a curve names it, so clips moving the same bone share one index. An
  // Animator keeps its bones in this same order, which is what lets Sample write by index.
  int BoneIndex(const std::string& name) {
    for (size_t i = 0; i < c_.bones.size(); ++i)
      if (c_.bones[i] == name) return static_cast<int>(i);
    c_.bones.push_back(name);
    return static_cast<int>(c_.bones.size()) - 1;
  }

  AnimatorController& c_;
  std::string file_;
  // Clip indexes by name, needed only while loading; the states keep the index.
  std::map<std::string, int> clipIndex_;
};

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorControllerLoader::FromJson(const Json& j, const std::string& name,
                                                                             const std::string& file) {
  // Writable only while the Reader fills it. Callers get a pointer to const, as one controller may
  // serve many animators.
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  c->source = file;
  Reader(*c, file).Read(j);
  return c;
}

}  // namespace engine
