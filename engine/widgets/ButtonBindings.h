#pragma once
// The public operations a scene may bind a button to, per component type.
// Game modules register theirs next to their component types:
//   ButtonBindings::Register<UIManager>("TapToPlay", &UIManager::TapToPlay);
//   ButtonBindings::Register<UIManager>("RattingStar", &UIManager::RattingStar);
// An operation returns nothing and takes at most one argument: bool, int,
// float or text. One name may be registered with several argument kinds.
// The scene object itself is the type SceneObject (SetActive is there).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

using ButtonArgument = std::variant<std::monostate, bool, int, float, std::string>;
enum class ButtonArgKind { None, Bool, Int, Float, Text };
const char* ButtonArgKindName(ButtonArgKind kind);

class ButtonBindings {
 public:
  struct Operation {
    std::string name;
    ButtonArgKind argument = ButtonArgKind::None;
    // Called with the target found by the type's finder.
    std::function<void(Object&, const ButtonArgument&)> call;
  };
  struct TypeTable {
    std::type_index type;
    RefFinder finder;  // the target of this type on an object
    std::vector<std::shared_ptr<const Operation>> operations;
  };

  template <class T> static void Register(std::string name, void (T::*fn)());
  template <class T> static void Register(std::string name, void (T::*fn)(bool));
  template <class T> static void Register(std::string name, void (T::*fn)(int));
  template <class T> static void Register(std::string name, void (T::*fn)(float));
  template <class T> static void Register(std::string name, void (T::*fn)(std::string));
  template <class T> static void Register(std::string name, void (T::*fn)(const std::string&));

  static const TypeTable* Find(std::type_index type);
  // The operation of that name taking `kind`; an int argument also matches a
  // float operation. Null when there is none.
  static std::shared_ptr<const Operation> FindOperation(const TypeTable& table, std::string_view name,
                                                        ButtonArgKind kind);
  // "TapToPlay()", "RattingStar(int)": every signature registered under `name`.
  static std::string DescribeOverloads(const TypeTable& table, std::string_view name);

 private:
  static void Add(std::type_index type, RefFinder finder, Operation op);

  template <class T, class F>
  static void AddTyped(std::string name, ButtonArgKind kind, F&& invoke) {
    Add(typeid(T), &FieldTraits<Ref<T>>::Find,
        Operation{std::move(name), kind, [invoke](Object& o, const ButtonArgument& a) {
                    if (auto* t = dynamic_cast<T*>(&o)) invoke(*t, a);
                  }});
  }
};

template <class T>
void ButtonBindings::Register(std::string name, void (T::*fn)()) {
  AddTyped<T>(std::move(name), ButtonArgKind::None, [fn](T& t, const ButtonArgument&) { (t.*fn)(); });
}
template <class T>
void ButtonBindings::Register(std::string name, void (T::*fn)(bool)) {
  AddTyped<T>(std::move(name), ButtonArgKind::Bool,
              [fn](T& t, const ButtonArgument& a) { (t.*fn)(std::get<bool>(a)); });
}
template <class T>
void ButtonBindings::Register(std::string name, void (T::*fn)(int)) {
  AddTyped<T>(std::move(name), ButtonArgKind::Int,
              [fn](T& t, const ButtonArgument& a) { (t.*fn)(std::get<int>(a)); });
}
template <class T>
void ButtonBindings::Register(std::string name, void (T::*fn)(float)) {
  AddTyped<T>(std::move(name), ButtonArgKind::Float, [fn](T& t, const ButtonArgument& a) {
    (t.*fn)(std::holds_alternative<int>(a) ? static_cast<float>(std::get<int>(a)) : std::get<float>(a));
  });
}
template <class T>
void ButtonBindings::Register(std::string name, void (T::*fn)(std::string)) {
  AddTyped<T>(std::move(name), ButtonArgKind::Text,
              [fn](T& t, const ButtonArgument& a) { (t.*fn)(std::get<std::string>(a)); });
}
template <class T>
void ButtonBindings::Register(std::string name, void (T::*fn)(const std::string&)) {
  AddTyped<T>(std::move(name), ButtonArgKind::Text,
              [fn](T& t, const ButtonArgument& a) { (t.*fn)(std::get<std::string>(a)); });
}

}  // namespace engine
