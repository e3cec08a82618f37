/*
 * Keeps an object's active state, component list and subtree stamps in step with the transform
 * tree. Transform::SetParent ends in OnParentChanged, and both that and SetActive go through
 * RefreshActive, which recurses down the children and reports flips to the World. A new component
 * is registered before it can wake, so it has its serial and owner when Awake runs.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), transform_(*this), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Warning("Layer " + std::to_string(layer) + " out of 0..31 on " + Path());
    return;
  }
  if (layer != layer_) layerChanges_.fetch_add(1, std::memory_order_relaxed);
  layer_ = layer;
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> c) {
  Component& ref = *c;
  components_.push_back(std::move(c));
  ++componentsVersion_;
  AttachComponent(ref);
  if (!loading_ && activeInHierarchy_) world_.Wake(*this);
  return ref;
}

void SceneObject::AttachComponent(Component& c) {
  NoteSubtreeChange();
  c.owner_ = this;
  if (!c.type_) c.type_ = ComponentRegistry::Global().Find(typeid(c));
  world_.Register(c);
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const Transform* p = transform_.parent();
  RefreshActive(p ? p->gameObject().activeInHierarchy_ : true);
}

void SceneObject::NoteSubtreeChange() {
  const uint64_t stamp = stamps_.fetch_add(1, std::memory_order_relaxed) + 1;
  // Ancestors share the new number because their subtrees contain this object too; siblings and
  // descendants keep theirs.
  for (Transform* t = &transform_; t; t = t->parent()) t->gameObject().subtreeStamp_ = stamp;
}

void SceneObject::OnParentChanged() {
  NoteSubtreeChange();
  const Transform* p = transform_.parent();
  RefreshActive(p ? p->gameObject().activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive;
  // Only a flip is reported: SetActive(true) under an inactive parent sets activeSelf_, but now
  // stays false and nothing wakes.
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    if (!loading_) world_.NotifyActiveChanged(*this, now);
  }
  // Passes the member, not now, because OnEnable or OnDisable code run by the notification may
  // have changed it again.
  for (Transform* child : transform_.children()) child->gameObject().RefreshActive(activeInHierarchy_);
}

SceneObject* SceneObject::FindInHierarchy(std::string_view n) {
  if (name_ == n) return this;
  for (Transform* child : transform_.children())
    if (auto* found = child->gameObject().FindInHierarchy(n)) return found;
  return nullptr;
}

std::string SceneObject::Path() const {
  std::string path;
  for (const Transform* t = &transform_; t; t = t->parent()) path = "/" + t->gameObject().name() + path;
  return path;
}

}  // namespace engine
