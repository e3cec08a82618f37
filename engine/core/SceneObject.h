#pragma once
// An entity of the scene: name, tag, layer, active flag, a transform, and
// components. Owned by its World.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class World;

class SceneObject : public Object {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject() override;

  World& world() const { return world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31
  // Layer changes of any object so far: physics queries filter by the
  // layer an object has now, so a remembered answer is stale after one.
  static uint64_t LayerChanges() { return layerChanges_.load(std::memory_order_relaxed); }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool destroyed() const { return destroyed_; }

  // Adds a component; it wakes (Awake, OnEnable) at once when the object is
  // active, otherwise when it first becomes active.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  Component& AddComponent(std::unique_ptr<Component> c);

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // The same, into one list (no list per level).
  template <class T>
  void AppendComponentsInChildren(bool includeInactive, std::vector<T*>& out) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Changes whenever a component is added or removed (for caches of them).
  uint32_t componentsVersion() const { return componentsVersion_; }
  // A number never given out before, renewed whenever an object joins or
  // leaves this subtree or one in it gains or loses a component (for lists
  // gathered from the subtree).
  uint64_t subtreeStamp() const { return subtreeStamp_; }
  // Renews the stamps of this object and those above it.
  void NoteSubtreeChange();

  // Depth-first search by name over this object and its descendants,
  // inactive ones included.
  SceneObject* FindInHierarchy(std::string_view name);
  // Path of names from the root, "/Root/Child", for messages.
  std::string Path() const;

  void OnParentChanged();

 private:
  friend class World;
  friend class Component;
  friend class SceneLoader;
  void RefreshActive(bool parentActive);
  void AttachComponent(Component& c);

  World& world_;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  static inline std::atomic<uint64_t> layerChanges_{0};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool loading_ = false;  // built by a loader: wake-up happens after fields are read
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t componentsVersion_ = 0;
  static inline std::atomic<uint64_t> stamps_{0};
  uint64_t subtreeStamp_ = stamps_.fetch_add(1, std::memory_order_relaxed) + 1;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  AddComponent(std::move(c));
  return ref;
}

namespace detail {
// A final class has no subclasses, so its exact type decides: far cheaper
// than a cast that walks the class graph (layouts ask this per widget level).
template <class T, class U>
T* CastTo(U* p) {
  if constexpr (std::is_final_v<T> && std::is_base_of_v<U, std::remove_cv_t<T>>)
    return p && typeid(*p) == typeid(T) ? static_cast<T*>(p) : nullptr;
  else
    return dynamic_cast<T*>(p);
}
// Each component keeps the answers it gave: most asks are a no, and a
// failed cast (or type compare) walks the class graph comparing names.
template <class T, class U>
T* ComponentAs(U* p) {
  if (!p) return nullptr;
  using Plain = std::remove_cv_t<T>;
  if (!p->template CachedIs<Plain>([p] { return CastTo<T>(p) != nullptr; })) return nullptr;
  return CastTo<T>(p);
}
}  // namespace detail

template <class T>
T* SceneObject::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = detail::ComponentAs<T>(c.get())) return t;
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children())
    if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  AppendComponentsInChildren(includeInactive, out);
  return out;
}

template <class T>
void SceneObject::AppendComponentsInChildren(bool includeInactive, std::vector<T*>& out) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
  for (Transform* child : transform_.children()) child->gameObject().AppendComponentsInChildren(includeInactive, out);
}

}  // namespace engine
