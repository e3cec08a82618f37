#pragma once
// Component types by name, for scene files and copies. Each module
// registers its types explicitly (RegisterCoreComponents and the like), so
// nothing depends on static initialisers surviving the linker.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Which of the per-type component lists (World::Enabled<T>, ids shared by
// every world) a component of exactly one class belongs in, worked out once
// for the class instead of once per component. A copied or re-registered
// type works its answers out again.
struct TypedListMemo {
  std::atomic<uint64_t> known{0}, in{0};
  TypedListMemo() = default;
  TypedListMemo(const TypedListMemo&) {}
  TypedListMemo& operator=(const TypedListMemo&) {
    known = 0;
    in = 0;
    return *this;
  }
};

struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> create;
  // Whether the type (or a base between it and Component) has its own
  // Update / LateUpdate: the frame loop walks only those that do.
  bool updates = true;
  bool lateUpdates = true;
  // At most one on an object (a physics body): a second is a load error.
  bool onePerObject = false;
  // The type's own Update / LateUpdate, called without the virtual lookup;
  // only for a component whose exact type this is (see World::UpdateRunLists).
  void (*update)(Component&) = nullptr;
  void (*lateUpdate)(Component&) = nullptr;
  // For components whose exact class is `type` (a factory may make another).
  mutable TypedListMemo typedLists{};
};

class ComponentRegistry : public TypeRegistry<ComponentType> {
 public:
  static ComponentRegistry& Global();

  using TypeRegistry::Add;
  template <class T>
  void Add(std::string name, bool onePerObject = false) {
    ComponentType t{std::move(name), typeid(T), [] { return std::make_unique<T>(); },
                    !std::is_same_v<decltype(&T::Update), void (Component::*)()>,
                    !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>, onePerObject};
    t.update = [](Component& c) { static_cast<T&>(c).T::Update(); };
    t.lateUpdate = [](Component& c) { static_cast<T&>(c).T::LateUpdate(); };
    Add(std::move(t));
  }
};

}  // namespace engine
