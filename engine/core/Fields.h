#pragma once
// Field declarations: a component (or data asset) lists its fields once in
// Fields(FieldVisitor&); the same list serves scene loading, copying and the
// data-asset JSON form. FieldTraits<T> says how one type reads and writes;
// other modules add their own specialisations.
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <limits>
#include <nlohmann/json.hpp>
#include <typeinfo>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/ContentError.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

using Json = nlohmann::json;
class SceneObject;

// Finds, on a resolved object, what a reference points at.
using RefFinder = Object* (*)(SceneObject&);

class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // A reference is read now and resolved once the whole file is built.
  virtual void ReadRef(const Json& j, RefBase& ref, RefFinder finder, const char* typeName) = 0;
  virtual Json WriteRef(const RefBase& ref) = 0;
  // A reference of a live object being copied; by default its written form read back.
  virtual void CopyRef(const RefBase& from, RefBase& to, RefFinder finder, const char* typeName) {
    ReadRef(WriteRef(from), to, finder, typeName);
  }
};

[[noreturn]] inline void FieldFail(const std::string& what) { throw FieldError(what); }

template <class T, class Enable = void>
struct FieldTraits;  // specialise: static void Read(const Json&, T&, FieldContext&); static Json Write(const T&, FieldContext&);
// Optionally also static void Copy(const T& from, T& to, FieldContext&), giving exactly what
// Read(Write(from)) gives; a type without it is copied through its written form.

template <class T>
void CopyField(const T& from, T& to, FieldContext& ctx) {
  if constexpr (requires { FieldTraits<T>::Copy(from, to, ctx); }) FieldTraits<T>::Copy(from, to, ctx);
  else FieldTraits<T>::Read(FieldTraits<T>::Write(from, ctx), to, ctx);
}

class FieldAccess;

// Values of one object's fields kept by type, for copying them onto another
// (FieldCopier): a field may be a temporary of its Fields() (read through a
// setter), so the values are kept, not where they live.
class FieldValues {
 public:
  struct Value {
    const char* name;
    void* at;
    const std::type_info* type;
    void (*copy)(const void* from, void* to, FieldContext& ctx);
    Json (*write)(const void* from, FieldContext& ctx);
    void (*destroy)(void* at);
  };
  FieldValues() = default;
  FieldValues(const FieldValues&) = delete;
  FieldValues& operator=(const FieldValues&) = delete;
  ~FieldValues() { Clear(); }

  template <class T>
  void Keep(const char* name, const T& v) {
    void* at = Allocate(sizeof(T), alignof(T));
    new (at) T(v);
    values_.push_back({name, at, &typeid(T),
                       [](const void* f, void* t, FieldContext& c) { CopyField(*static_cast<const T*>(f), *static_cast<T*>(t), c); },
                       [](const void* f, FieldContext& c) { return FieldTraits<T>::Write(*static_cast<const T*>(f), c); },
                       [](void* x) { static_cast<T*>(x)->~T(); }});
  }
  std::vector<Value>& values() { return values_; }
  void Clear();

 private:
  void* Allocate(size_t size, size_t align);
  std::vector<Value> values_;
  // Blocks that never move (kept values need not be relocatable), reused.
  static constexpr size_t kBlock = 4096;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::vector<std::unique_ptr<std::byte[]>> large_;
  size_t block_ = 0, used_ = 0;
};

struct FieldAccess {
  virtual ~FieldAccess() = default;
  virtual void Read(const Json& j, FieldContext& ctx) = 0;
  virtual Json Write(FieldContext& ctx) const = 0;
  virtual void Keep(const char* name, FieldValues& out) const = 0;
  // Only during the visit: the field itself and its type.
  virtual void* At() = 0;
  virtual const std::type_info& Type() const = 0;
};

template <class T>
struct FieldAccessOf final : FieldAccess {
  explicit FieldAccessOf(T& v) : value(v) {}
  void Read(const Json& j, FieldContext& ctx) override { FieldTraits<T>::Read(j, value, ctx); }
  Json Write(FieldContext& ctx) const override { return FieldTraits<T>::Write(value, ctx); }
  void Keep(const char* name, FieldValues& out) const override { out.Keep(name, value); }
  void* At() override { return &value; }
  const std::type_info& Type() const override { return typeid(T); }
  T& value;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  // `name` is a literal: readers and copiers keep the pointer.
  template <class T>
  void operator()(const char* name, T& value) {
    FieldAccessOf<T> access(value);
    Visit(name, access);
  }

 protected:
  virtual void Visit(const char* name, FieldAccess& access) = 0;
};

// ---- traits for the common types ----

// Content numbers beyond this size, or too small to be anything but a
// mistake, are refused at load: they become infinities and NaNs later.
inline constexpr double kMaxContentNumber = 1e6;
inline constexpr double kMinContentNumber = 1e-30;

namespace detail {
inline bool SaneNumber(double v) {
  const double a = std::fabs(v);
  return std::isfinite(v) && a <= kMaxContentNumber && (a == 0 || a >= kMinContentNumber);
}
inline double ReadSaneNumber(const Json& j, const char* what) {
  if (!j.is_number()) FieldFail(std::string("expected ") + what + ", got " + j.dump());
  const double v = j.get<double>();
  if (!SaneNumber(v)) FieldFail("expected a number from -1e6 to 1e6 (0, or at least 1e-30 in size), got " + j.dump());
  return v;
}
// A copied number passes the check it would meet read back from its written form.
inline float CopySaneNumber(float v) {
  if (!SaneNumber(v)) FieldFail("expected a number from -1e6 to 1e6 (0, or at least 1e-30 in size), got " + Json(v).dump());
  return v;
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static void Read(const Json& j, bool& v, FieldContext&) {
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number_integer()) v = j.get<long long>() != 0;
    else FieldFail("expected true or false, got " + j.dump());
  }
  static Json Write(const bool& v, FieldContext&) { return v; }
  static void Copy(const bool& from, bool& to, FieldContext&) { to = from; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& v, FieldContext&) {
    if (!j.is_number_integer()) FieldFail("expected a whole number, got " + j.dump());
    using L = std::numeric_limits<T>;
    const bool fits = j.is_number_unsigned()
                          ? j.get<unsigned long long>() <= static_cast<unsigned long long>(L::max())
                          : j.get<long long>() >= static_cast<long long>(L::min()) &&
                                (j.get<long long>() < 0 ||
                                 static_cast<unsigned long long>(j.get<long long>()) <=
                                     static_cast<unsigned long long>(L::max()));
    if (!fits)
      FieldFail("expected a whole number from " + std::to_string(L::min()) + " to " + std::to_string(L::max()) +
                ", got " + j.dump());
    v = j.get<T>();
  }
  static Json Write(const T& v, FieldContext&) { return v; }
  static void Copy(const T& from, T& to, FieldContext&) { to = from; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const Json& j, T& v, FieldContext&) {
    v = static_cast<T>(detail::ReadSaneNumber(j, "a number"));
  }
  static Json Write(const T& v, FieldContext&) { return v; }
  static void Copy(const T& from, T& to, FieldContext&) {
    if (!detail::SaneNumber(static_cast<double>(from)))
      FieldFail("expected a number from -1e6 to 1e6 (0, or at least 1e-30 in size), got " + Json(from).dump());
    to = from;
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Read(const Json& j, T& v, FieldContext&) {
    if (!j.is_number_integer() || j.get<long long>() < std::numeric_limits<int>::min() ||
        j.get<long long>() > std::numeric_limits<int>::max())
      FieldFail("expected a whole number, got " + j.dump());
    v = static_cast<T>(j.get<int>());
  }
  static Json Write(const T& v, FieldContext&) { return static_cast<int>(v); }
  static void Copy(const T& from, T& to, FieldContext&) { to = static_cast<T>(static_cast<int>(from)); }
};

template <>
struct FieldTraits<std::string> {
  static void Read(const Json& j, std::string& v, FieldContext&) {
    if (!j.is_string()) FieldFail("expected a text, got " + j.dump());
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, FieldContext&) { return v; }
  static void Copy(const std::string& from, std::string& to, FieldContext&) { to = from; }
};

namespace detail {
template <int N>
std::array<float, N> ReadFloats(const Json& j, const char* what) {
  if (!j.is_array() || j.size() != N)
    FieldFail(std::string("expected ") + what + " of " + std::to_string(N) + " numbers, got " + j.dump());
  std::array<float, N> out{};
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) FieldFail(std::string("expected ") + what + " of numbers, got " + j.dump());
    out[i] = static_cast<float>(ReadSaneNumber(j[i], "a number"));
  }
  return out;
}
}  // namespace detail

template <>
struct FieldTraits<vec2> {
  static void Read(const Json& j, vec2& v, FieldContext&) {
    auto a = detail::ReadFloats<2>(j, "a vector");
    v = {a[0], a[1]};
  }
  static Json Write(const vec2& v, FieldContext&) { return Json::array({v.x, v.y}); }
  static void Copy(const vec2& from, vec2& to, FieldContext&) {
    to = {detail::CopySaneNumber(from.x), detail::CopySaneNumber(from.y)};
  }
};

template <>
struct FieldTraits<vec3> {
  static void Read(const Json& j, vec3& v, FieldContext&) {
    auto a = detail::ReadFloats<3>(j, "a vector");
    v = {a[0], a[1], a[2]};
  }
  static Json Write(const vec3& v, FieldContext&) { return Json::array({v.x, v.y, v.z}); }
  static void Copy(const vec3& from, vec3& to, FieldContext&) {
    to = {detail::CopySaneNumber(from.x), detail::CopySaneNumber(from.y), detail::CopySaneNumber(from.z)};
  }
};

template <>
struct FieldTraits<vec4> {
  static void Read(const Json& j, vec4& v, FieldContext&) {
    auto a = detail::ReadFloats<4>(j, "a vector");
    v = {a[0], a[1], a[2], a[3]};
  }
  static Json Write(const vec4& v, FieldContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
  static void Copy(const vec4& from, vec4& to, FieldContext&) {
    to = {detail::CopySaneNumber(from.x), detail::CopySaneNumber(from.y), detail::CopySaneNumber(from.z),
          detail::CopySaneNumber(from.w)};
  }
};

// Three numbers are Euler degrees; four are a quaternion x, y, z, w.
template <>
struct FieldTraits<quat> {
  static void Read(const Json& j, quat& v, FieldContext&) {
    if (j.is_array() && j.size() == 3) {
      auto a = detail::ReadFloats<3>(j, "Euler angles");
      v = Euler(a[0], a[1], a[2]);
    } else {
      auto a = detail::ReadFloats<4>(j, "a rotation");
      const quat q(a[3], a[0], a[1], a[2]);
      if (!(glm::length(q) > 1e-6f)) FieldFail("expected a rotation of length more than zero, got " + j.dump());
      v = glm::normalize(q);
    }
  }
  static Json Write(const quat& v, FieldContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
  // Read back, four numbers are normalised: so is a copy.
  static void Copy(const quat& from, quat& to, FieldContext&) {
    const float x = detail::CopySaneNumber(from.x), y = detail::CopySaneNumber(from.y),
                z = detail::CopySaneNumber(from.z), w = detail::CopySaneNumber(from.w);
    const quat q(w, x, y, z);
    if (!(glm::length(q) > 1e-6f))
      FieldFail("expected a rotation of length more than zero, got " + Json::array({from.x, from.y, from.z, from.w}).dump());
    to = glm::normalize(q);
  }
};

// A colour is [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static void Read(const Json& j, Color& c, FieldContext&);
  static Json Write(const Color& c, FieldContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
  static void Copy(const Color& from, Color& to, FieldContext&) {
    to = Color{detail::CopySaneNumber(from.r), detail::CopySaneNumber(from.g), detail::CopySaneNumber(from.b),
               detail::CopySaneNumber(from.a)};
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, FieldContext& ctx) {
    if (!j.is_array()) FieldFail("expected a list, got " + j.dump());
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldTraits<T>::Read(j[i], out[i], ctx);
      } catch (const FieldError& e) {
        FieldFail("item " + std::to_string(i) + ": " + e.what());
      }
    }
    v = std::move(out);
  }
  static Json Write(const std::vector<T>& v, FieldContext& ctx) {
    Json out = Json::array();
    for (const auto& x : v) out.push_back(FieldTraits<T>::Write(x, ctx));
    return out;
  }
  static void Copy(const std::vector<T>& from, std::vector<T>& to, FieldContext& ctx) {
    std::vector<T> out(from.size());
    for (size_t i = 0; i < from.size(); ++i) {
      try {
        CopyField(from[i], out[i], ctx);
      } catch (const FieldError& e) {
        FieldFail("item " + std::to_string(i) + ": " + e.what());
      }
    }
    to = std::move(out);
  }
};

// A reference to an object, or to a component found on it: see SceneLoader
// for the written forms (a path, "#id", or null).
template <class T>
struct FieldTraits<Ref<T>> {
  static Object* Find(SceneObject& o);
  static void Read(const Json& j, Ref<T>& v, FieldContext& ctx) { ctx.ReadRef(j, v, &Find, RefTypeName()); }
  static Json Write(const Ref<T>& v, FieldContext& ctx) { return ctx.WriteRef(v); }
  static void Copy(const Ref<T>& from, Ref<T>& to, FieldContext& ctx) { ctx.CopyRef(from, to, &Find, RefTypeName()); }
  static const char* RefTypeName();
};

}  // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {
template <class T>
Object* FieldTraits<Ref<T>>::Find(SceneObject& o) {
  if constexpr (std::is_same_v<T, SceneObject>) return &o;
  else return o.GetComponent<T>();
}
template <class T>
const char* FieldTraits<Ref<T>>::RefTypeName() {
  if constexpr (std::is_same_v<T, SceneObject>) return "object";
  else return "component";
}
}  // namespace engine
