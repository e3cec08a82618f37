#pragma once
// The world: scene objects, services, clocks and the frame loop.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/RunList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Service.h"
#include "engine/core/Time.h"

namespace engine {

struct Template;

namespace detail {
int NextTypedListId();
template <class T>
inline const int kTypedListId = NextTypedListId();

// A service's frame hooks, by ServiceHook bit. A final type's own are called
// directly (its object is of that very type); any other's through its vtable.
// `overridden`: the hooks known to be the type's own, which never report
// themselves unused (none are known of a type that is not final).
using ServiceCall = void (*)(Service&, World&, double dt);
template <class T, bool Direct = std::is_final_v<T>>
struct ServiceCalls {
  static constexpr unsigned overridden = 0;
  static constexpr ServiceCall hooks[kServiceHookCount] = {
      [](Service& s, World& w, double) { s.PollInput(w); },
      [](Service& s, World& w, double dt) { s.FixedStep(w, dt); },
      [](Service& s, World& w, double) { s.AfterUpdate(w); },
      [](Service& s, World& w, double) { s.AfterLateUpdate(w); },
      [](Service& s, World& w, double) { s.Render(w); },
      [](Service& s, World& w, double) { s.EndOfFrame(w); },
  };
};
template <class T>
struct ServiceCalls<T, true> {
  template <class M>
  static constexpr bool Own = !std::is_same_v<M, void (Service::*)(World&)> &&
                              !std::is_same_v<M, void (Service::*)(World&, double)>;
  static constexpr unsigned overridden =
      (Own<decltype(&T::PollInput)> ? kPollInputHook : 0u) | (Own<decltype(&T::FixedStep)> ? kFixedStepHook : 0u) |
      (Own<decltype(&T::AfterUpdate)> ? kAfterUpdateHook : 0u) |
      (Own<decltype(&T::AfterLateUpdate)> ? kAfterLateUpdateHook : 0u) |
      (Own<decltype(&T::Render)> ? kRenderHook : 0u) | (Own<decltype(&T::EndOfFrame)> ? kEndOfFrameHook : 0u);
  static constexpr ServiceCall hooks[kServiceHookCount] = {
      [](Service& s, World& w, double) { static_cast<T&>(s).T::PollInput(w); },
      [](Service& s, World& w, double dt) { static_cast<T&>(s).T::FixedStep(w, dt); },
      [](Service& s, World& w, double) { static_cast<T&>(s).T::AfterUpdate(w); },
      [](Service& s, World& w, double) { static_cast<T&>(s).T::AfterLateUpdate(w); },
      [](Service& s, World& w, double) { static_cast<T&>(s).T::Render(w); },
      [](Service& s, World& w, double) { static_cast<T&>(s).T::EndOfFrame(w); },
  };
};
}  // namespace detail

// The components of one type a world keeps at hand, as T*.
template <class T>
class TypedView {
 public:
  explicit TypedView(const std::vector<Component*>& items) : items_(&items) {}
  struct Iterator {
    std::vector<Component*>::const_iterator at;
    T* operator*() const { return static_cast<T*>(*at); }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return at != o.at; }
  };
  Iterator begin() const { return {items_->begin()}; }
  Iterator end() const { return {items_->end()}; }
  size_t size() const { return items_->size(); }
  bool empty() const { return items_->empty(); }
  T* operator[](size_t i) const { return static_cast<T*>((*items_)[i]); }

 private:
  const std::vector<Component*>* items_;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // One frame, in this order:
  //  1. poll input                       6. resume the routines that are due
  //  2. advance the clocks               7. tweens
  //  3. Start of new components          8. LateUpdate, then the camera rig
  //  4. due fixed steps (physics, then   9. render, then end-of-frame routines
  //     that step's reports)            10. destroy what was marked; scene load
  //  5. Start of components created in the steps, then Update
  void Frame(double realDt);

  // The world that was created last and still lives. Only for code with no
  // object to start from (static single-instance lookups); everything else
  // goes through its component's world().
  static World* Active();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  RoutineScheduler& routines() { return routines_; }

  // Services, one per type, reached by type. Their hooks run in the order
  // of their slots (see kServiceOrder in World.cpp), not the order added.
  // AddService<Base>(derived) keeps it under Base, with Derived's hooks.
  template <class T = void, class U>
  std::conditional_t<std::is_void_v<T>, U, T>& AddService(std::unique_ptr<U> service);
  template <class T>
  T* GetService() const;

  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Marks the object (and its descendants) for destruction at the end of the frame.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);
  void DontDestroyOnLoad(SceneObject& root);
  // At once, hooks included; for loaders and teardown, never inside a frame's loops.
  void DestroyImmediate(SceneObject& object) { DestroyNow(object); }

  // Copies of a live object or of a template; the copy's internal references
  // point inside the copy.
  SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject& Instantiate(const SceneObject& original, const vec3& position, const quat& rotation);
  SceneObject& Instantiate(const Template& t, Transform* parent = nullptr);
  SceneObject& Instantiate(const Template& t, const vec3& position, const quat& rotation);

  // Scenes are files content/scenes/NAME.json. LoadScene replaces every
  // object not kept across loads; it happens at the end of the current frame
  // (or at once with LoadSceneNow, for start-up and tests).
  void LoadScene(const std::string& name);
  void LoadSceneNow(const std::string& name);
  void LoadSceneFile(const std::filesystem::path& file);
  void UnloadScene();
  const std::string& sceneName() const { return sceneName_; }

  // Whether anything draws this world (false for an app without a window).
  // Work whose only reader is the picture may be left undone in a world
  // nobody sees: the bone poses of animators, the motion of particles.
  bool drawn() const { return drawn_; }
  void SetDrawn(bool drawn) { drawn_ = drawn; }
  // Seeds for the effects' own random streams, in the order they first
  // draw: one world's effects never depend on what another world drew.
  uint32_t NextEffectSeed() { return nextEffectSeed_++; }

  std::vector<SceneObject*> RootObjects() const;
  SceneObject* FindByName(std::string_view name) const;  // depth-first over roots
  std::vector<SceneObject*> FindWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const;  // first active, enabled one
  // The enabled components of type T (or derived from it) on active
  // objects, in creation order: the list is made on first use and kept up
  // to date as components are enabled and disabled, so per-frame code never
  // scans every component. Do not enable or disable a T while walking it.
  template <class T>
  TypedView<T> Enabled() const;
  const std::vector<Component*>& Components() const { return components_; }
  size_t ObjectCount() const { return objects_.size(); }

  // Called by SceneObject / Component.
  void Register(Component& c);
  void Wake(SceneObject& o);
  void NotifyActiveChanged(SceneObject& o, bool nowActive);
  void NotifyEnabledChanged(Component& c, bool nowEnabled);
  void NotifyIdleChanged(Component& c);
  SceneObject& AdoptObject(std::unique_ptr<SceneObject> o);

 private:
  void RunPendingStarts();
  void FlushDestroyed();
  void DestroyNow(SceneObject& o);
  void CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out);
  void Forget(Component* c);  // nulls its slots; they go at the end of the frame
  void CompactLists();
  void SetEnableSent(Component& c, bool on);
  void UpdateRunLists(Component& c);  // after what decides whether it runs changed
  enum : uint8_t { kOnStarting = 1, kOnUpdating = 2, kOnLateUpdating = 4 };
  void CheckRunLists() const;  // in builds with assertions
  // Awake, enabled, on an active object, neither destroyed nor marked.
  static bool Runs(const Component& c) {
    return c.awoken_ && c.enabled_ && !c.destroyed_ && !c.owner_->destroyed() && c.owner_->activeInHierarchy();
  }
  void OrderServices();  // every OnEnable / OnDisable goes through here
  const std::vector<Component*>& TypedList(int id, bool (*matches)(const Component&)) const;

  Time time_;
  Random random_;
  RoutineScheduler routines_;
  struct ServiceEntry {
    int id;
    std::unique_ptr<Service> service;
    const detail::ServiceCall* calls;  // by hook
    unsigned overridden;               // ServiceCalls::overridden
  };
  std::vector<ServiceEntry> services_;
  // By hook, then in the order of services_ (one block, so a frame reads few
  // lines): those not yet found to leave it to the default. hookEnd_[h] is
  // where hook h's entries end; mayBeDefault_ has a hook's bit while some of
  // its entries may still turn out to be defaults.
  struct HookEntry {
    Service* service;
    detail::ServiceCall call;
    bool own;  // known to be the service's own
  };
  std::vector<HookEntry> hooks_;
  uint8_t hookEnd_[kServiceHookCount] = {};
  unsigned mayBeDefault_ = 0;
  void RunHook(ServiceHook bit, double dt = 0);
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;  // creation order; null once gone
  std::vector<uint64_t> serials_;       // of components_, slot for slot (so a slot is found by its serial)
  // Enabled on an active object, not destroyed: waiting for Start, and once
  // started, with an Update or LateUpdate of its own and not idle.
  RunList starting_, updating_, lateUpdating_;
  std::vector<SceneObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<SceneObject*> persistent_;
  struct Typed {
    bool (*matches)(const Component&) = nullptr;
    std::vector<Component*> items;  // creation order
  };
  mutable std::vector<Typed> typed_;  // by detail::kTypedListId
  uint64_t nextSerial_ = 1;
  bool startsDue_ = false;   // something may have become ready to start since the last pass
  bool compactDue_ = false;  // a list holds null slots
  std::string sceneName_;
  std::string pendingScene_;
  double fixedAccumulator_ = 0;
  bool tearingDown_ = false;
  bool drawn_ = true;
  uint32_t nextEffectSeed_ = 1;
};

template <class T, class U>
std::conditional_t<std::is_void_v<T>, U, T>& World::AddService(std::unique_ptr<U> service) {
  using Id = std::conditional_t<std::is_void_v<T>, U, T>;
  static_assert(std::is_base_of_v<Id, U>);
  Id& ref = *service;
  const int id = detail::kServiceTypeId<Id>;
  const detail::ServiceCall* calls = detail::ServiceCalls<U>::hooks;
  const unsigned overridden = detail::ServiceCalls<U>::overridden;
  for (auto& e : services_)
    if (e.id == id) {
      e.service = std::move(service);
      e.calls = calls;
      e.overridden = overridden;
      OrderServices();
      return ref;
    }
  services_.push_back({id, std::move(service), calls, overridden});
  OrderServices();
  return ref;
}

template <class T>
T* World::GetService() const {
  const int id = detail::kServiceTypeId<T>;
  for (auto& e : services_)
    if (e.id == id) return static_cast<T*>(e.service.get());
  return nullptr;
}

template <class T>
T* World::FindObjectOfType() const {
  for (Component* c : components_)
    if (c && !c->destroyed_ && !c->gameObject().destroyed() && c->enabled() && c->gameObject().activeInHierarchy())
      if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

template <class T>
TypedView<T> World::Enabled() const {
  return TypedView<T>(TypedList(detail::kTypedListId<T>,
                                [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }));
}

}  // namespace engine
