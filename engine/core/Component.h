#pragma once
// A behaviour attached to a scene object. The world calls the hooks in its
// frame order; see World::Frame.
#include <cstdint>
#include <string>

#include "engine/core/Collision.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class FieldVisitor;
namespace detail {
int NextCastId();
// Per type asked for by GetComponent and the like: a bit of Component's cache.
template <class T>
inline const int kCastId = NextCastId();
}  // namespace detail
class SceneObject;
class Transform;
class World;
struct ComponentType;

class Component : public Object {
 public:
  ~Component() override;

  // Lifecycle, in the order the world calls them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics reports, dispatched after each fixed step.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnTriggerEnter2D(Collider2D&) {}
  virtual void OnTriggerExit2D(Collider2D&) {}

  // The saved and scene-settable fields, declared once.
  virtual void Fields(FieldVisitor&) {}

  SceneObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& t) const { return tag() == t; }
  const ComponentType* type() const { return type_; }
  const std::string& TypeName() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  // Creation order within its world (later components have larger serials).
  uint64_t serial() const { return serial_; }

  // Timed sequences owned by this component; they end with its object.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;

  // Whether `test` (a cast to T of this component) holds, worked out once:
  // the answer depends on the component's type alone, which never changes.
  template <class T, class Test>
  bool CachedIs(Test&& test) const {
    const int id = detail::kCastId<T>;
    if (id >= 32) return test();
    const uint32_t bit = 1u << id;
    if (!(castKnown_ & bit)) {
      castKnown_ |= bit;
      if (test()) castIs_ |= bit;
    }
    return castIs_ & bit;
  }

 protected:
  // An idle component gets no Update or LateUpdate until it says otherwise:
  // for one that knows it has nothing to do until something wakes it.
  void SetIdle(bool idle);
  bool idle() const { return idle_; }

 private:
  friend class SceneObject;
  friend class World;
  friend class SceneLoader;
  SceneObject* owner_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableSent_ = false;  // OnEnable delivered and not yet OnDisable
  bool destroyed_ = false;
  bool idle_ = false;
  uint8_t listed_ = 0;       // the world's run lists it is on, by World::kOn... bits
  uint64_t serial_ = 0;      // creation order in its world
  uint64_t typedKnown_ = 0;  // per-type lists of the world: membership worked out
  uint64_t typedIn_ = 0;     // and the answer
  mutable uint32_t castKnown_ = 0, castIs_ = 0;  // CachedIs, by detail::kCastId
};

}  // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
// Inline: the frame's hot paths ask these many times a frame.
inline Transform& Component::transform() const { return owner_->transform(); }
inline World& Component::world() const { return owner_->world(); }
inline const std::string& Component::name() const { return owner_->name(); }
inline const std::string& Component::tag() const { return owner_->tag(); }
inline bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_->activeInHierarchy();
}
}  // namespace engine
