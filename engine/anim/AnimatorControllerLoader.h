#pragma once
// Reads a controller file. The format:
//
// {"parameters": [{"name": "Grip", "type": "trigger"},
//                 {"name": "IsKinematic", "type": "bool", "default": false},
//                 {"name": "Speed", "type": "float", "default": 0}],
//  "clips": {"Wave": {"length": 1, "loop": true, "interpolation": "linear" | "smooth",
//                     "bones": {"UpperArmR": {"rotation": [[t, x, y, z], ...],
//                                             "position": [[t, x, y, z], ...]}}}},
//  "entry": "Idle",                        (default: the first state)
//  "states": [{"name": "Idle", "clip": "Wave", "speed": 1, "transitions": [T...]}],
//  "anyState": [T...]}
//
// A transition T: {"to": "Grip", "conditions": [C...], "exitTime": 1, "duration": 0.1,
//                  "canTransitionToSelf": false (any-state only)}
// A condition C: {"parameter": "Grip"} (a trigger is set, or a bool is true),
//   {"parameter": "IsKinematic", "equals": false}, {"parameter": "Speed", "greater": 0.5}
//   or "less". Rotation keys are Euler degrees (z, then x, then y), offsets from
//   the bone's rest pose; key times strictly ascending, within the clip length.
#include <memory>
#include <string>

#include "engine/anim/AnimatorController.h"

namespace engine {

class AnimatorControllerLoader {
 public:
  // Throws ContentError("FILE: place: problem").
  static std::shared_ptr<const AnimatorController> FromJson(const Json& j, const std::string& name,
                                                            const std::string& file);
};

}  // namespace engine
