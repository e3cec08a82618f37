#pragma once
// Plain value types a preference can hold besides numbers, text and glm
// vectors. References name their target by path, because a live object
// cannot outlive the run that stored it.
#include <chrono>
#include <cstdint>
#include <string>

struct PrefColor {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const PrefColor&, const PrefColor&) = default;
};

struct PrefRect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PrefRect&, const PrefRect&) = default;
};

// A scene object, by its path in the scene ("Court/Goal").
struct SceneObjectRef {
  std::string path;
  friend bool operator==(const SceneObjectRef&, const SceneObjectRef&) = default;
};

// A 2D image resource, by its resource path.
struct SpriteRef {
  std::string path;
  friend bool operator==(const SpriteRef&, const SpriteRef&) = default;
};

// Any engine resource object, by its kind and resource path.
struct EngineObjectRef {
  std::string type;
  std::string path;
  friend bool operator==(const EngineObjectRef&, const EngineObjectRef&) = default;
};

// UTC date and time with microsecond resolution.
using PrefDateTime = std::chrono::sys_time<std::chrono::microseconds>;
