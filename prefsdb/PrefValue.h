#pragma once
// A dynamically typed preference value: none, one value of an accepted
// type, or an array of values.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "prefsdb/PrefValueTypes.h"
#include "prefsdb/SqlResource.h"

// Same order as the alternatives of PrefValue's variant.
enum class PrefKind : std::uint8_t {
  None, String, Int, Bool, Float, Long, Byte, Vector2, Vector3, Vector4,
  Quaternion, Color, Rect, DateTime, SceneObject, Sprite, EngineObject,
  Resource, Array
};

class PrefValue {
 public:
  using Array = std::vector<PrefValue>;

  PrefValue() = default;
  PrefValue(std::string v) : v_(std::move(v)) {}
  // Without this a string literal would silently become a bool.
  PrefValue(const char* v) : v_(std::string(v)) {}
  PrefValue(std::int32_t v) : v_(v) {}
  PrefValue(bool v) : v_(v) {}
  PrefValue(float v) : v_(v) {}
  PrefValue(std::int64_t v) : v_(v) {}
  PrefValue(std::uint8_t v) : v_(v) {}
  PrefValue(glm::vec2 v) : v_(v) {}
  PrefValue(glm::vec3 v) : v_(v) {}
  PrefValue(glm::vec4 v) : v_(v) {}
  PrefValue(glm::quat v) : v_(v) {}
  PrefValue(PrefColor v) : v_(v) {}
  PrefValue(PrefRect v) : v_(v) {}
  PrefValue(PrefDateTime v) : v_(v) {}
  PrefValue(SceneObjectRef v) : v_(std::move(v)) {}
  PrefValue(SpriteRef v) : v_(std::move(v)) {}
  PrefValue(EngineObjectRef v) : v_(std::move(v)) {}
  PrefValue(SqlResource v) : v_(std::move(v)) {}
  PrefValue(Array v) : v_(std::move(v)) {}
  template <class T>
  PrefValue(const std::vector<T>& items) : v_(Array(items.begin(), items.end())) {}

  PrefKind Kind() const { return static_cast<PrefKind>(v_.index()); }
  bool IsNone() const { return Kind() == PrefKind::None; }
  bool IsArray() const { return Kind() == PrefKind::Array; }

  // The value as T, or null when it holds something else.
  template <class T>
  const T* Get() const { return std::get_if<T>(&v_); }
  const Array* AsArray() const { return std::get_if<Array>(&v_); }

  friend bool operator==(const PrefValue& a, const PrefValue& b);

 private:
  std::variant<std::monostate, std::string, std::int32_t, bool, float, std::int64_t,
               std::uint8_t, glm::vec2, glm::vec3, glm::vec4, glm::quat, PrefColor,
               PrefRect, PrefDateTime, SceneObjectRef, SpriteRef, EngineObjectRef,
               SqlResource, Array>
      v_;
};

// Readable form for logs, the command-line tool and test failures.
std::string ToDisplayText(const PrefValue& value);
void PrintTo(const PrefValue& value, std::ostream* os);
