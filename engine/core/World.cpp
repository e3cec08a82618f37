#include "engine/core/World.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <stdexcept>
#include <typeinfo>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneLoader.h"

namespace engine {

namespace detail {
int NextServiceTypeId() {
  static int next = 0;
  return next++;
}
int NextTypedListId() {
  static int next = 0;
  return next++;
}
}  // namespace detail

namespace {
std::vector<World*>& LiveWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}
}  // namespace

// Within each step of the frame the services run in this order. It decides,
// for example, that the 2D trigger contacts of a fixed tick are worked out
// before the 3D physics step of that tick, and that what the input service
// polled is there for the widgets in the same step. Services of slot Other
// (tests, tools) come last, in the order they were added.
constexpr ServiceSlot kServiceOrder[] = {
    ServiceSlot::Input,      // step 1: poll input
    ServiceSlot::Widgets,    // step 4: 2D trigger contacts, before the 3D step
    ServiceSlot::Renderer,   // step 9: draw
    ServiceSlot::Prefs,      //         (no frame hooks)
    ServiceSlot::Physics,    // step 4: the 3D step and its reports
    ServiceSlot::Tweens,     // step 7: tweens
    ServiceSlot::Audio,      // step 10: free the channels of ended sounds
    ServiceSlot::CameraRig,  // step 8: virtual cameras after LateUpdate
    ServiceSlot::Haptics,    //         (no frame hooks)
    ServiceSlot::Analytics,  //         (no frame hooks)
    ServiceSlot::Other,
};

namespace {
int Rank(ServiceSlot s) {
  for (int i = 0; i < static_cast<int>(std::size(kServiceOrder)); ++i)
    if (kServiceOrder[i] == s) return i;
  return static_cast<int>(std::size(kServiceOrder));
}
}  // namespace

void World::OrderServices() {
  std::stable_sort(services_.begin(), services_.end(), [](const ServiceEntry& a, const ServiceEntry& b) {
    return Rank(a.service->slot()) < Rank(b.service->slot());
  });
  hooks_.clear();
  mayBeDefault_ = 0;
  for (int h = 0; h < kServiceHookCount; ++h) {
    const unsigned bit = 1u << h;
    for (const ServiceEntry& e : services_) {
      if (e.service->unusedHooks() & bit) continue;
      const bool own = (e.overridden & bit) != 0;
      hooks_.push_back({e.service.get(), e.calls[h], own});
      if (!own) mayBeDefault_ |= bit;
    }
    if (hooks_.size() > UINT8_MAX) throw std::logic_error("too many service hooks");
    hookEnd_[h] = static_cast<uint8_t>(hooks_.size());
  }
}

// Calls one hook on the services of its list, in order, then drops those
// that turned out to leave it to the default.
void World::RunHook(ServiceHook bit, double dt) {
  const int h = std::countr_zero(static_cast<unsigned>(bit));
  // Read again after each call: a hook may add a service.
  auto begin = [&] { return h ? size_t{hookEnd_[h - 1]} : size_t{0}; };
  for (size_t i = 0; begin() + i < hookEnd_[h]; ++i) {
    const HookEntry e = hooks_[begin() + i];
    e.call(*e.service, *this, dt);
  }
  if (!(mayBeDefault_ & bit)) return;
  const size_t from = begin();
  size_t kept = from;
  bool maybe = false;
  for (size_t i = from; i < hookEnd_[h]; ++i) {
    if (!hooks_[i].own && (hooks_[i].service->unusedHooks() & bit)) continue;
    maybe = maybe || !hooks_[i].own;
    hooks_[kept++] = hooks_[i];
  }
  if (!maybe) mayBeDefault_ &= ~bit;
  const size_t dropped = hookEnd_[h] - kept;
  if (!dropped) return;
  hooks_.erase(hooks_.begin() + static_cast<std::ptrdiff_t>(kept),
               hooks_.begin() + static_cast<std::ptrdiff_t>(hookEnd_[h]));
  for (int k = h; k < kServiceHookCount; ++k) hookEnd_[k] = static_cast<uint8_t>(hookEnd_[k] - dropped);
}

World* World::Active() { return LiveWorlds().empty() ? nullptr : LiveWorlds().back(); }

World::World() : routines_(time_) {
  // Room for every list up front: a view of one list stays valid while others are made.
  typed_.reserve(64);
  LiveWorlds().push_back(this);
}

World::~World() {
  std::erase(LiveWorlds(), this);
  tearingDown_ = true;
  routines_.StopEverything();
  // Objects go before services: components release what they hold in them.
  for (SceneObject* root : RootObjects()) DestroyNow(*root);
  objects_.clear();
  while (!services_.empty()) services_.pop_back();
}

void World::Frame(double realDt) {
  // 1. Input.
  RunHook(kPollInputHook);

  // 2. Clocks.
  time_.frameCount++;
  time_.unscaledDeltaTime = realDt;
  time_.realtimeSinceStartup += realDt;
  time_.deltaTime = realDt * time_.timeScale;
  time_.time += time_.deltaTime;

  // 3. First frame of components created since the last frame.
  RunPendingStarts();

  // 4. Fixed steps due on the scaled clock; a long frame runs at most 8.
  fixedAccumulator_ += time_.deltaTime;
  int ticks = 0;
  const int due = time_.fixedDeltaTime > 0
                      ? std::min(8, static_cast<int>(fixedAccumulator_ / (time_.fixedDeltaTime * (1 - 1e-9))))
                      : 0;
  while (time_.fixedDeltaTime > 0 && fixedAccumulator_ >= time_.fixedDeltaTime * (1 - 1e-9)) {
    if (ticks == 8) {
      fixedAccumulator_ = 0;
      break;
    }
    const double dt = time_.fixedDeltaTime;
    fixedAccumulator_ -= dt;
    time_.fixedTime += dt;
    time_.inFixedStep = true;
    time_.fixedStepsLeft = std::max(1, due - ticks);
    RunHook(kFixedStepHook, dt);
    time_.inFixedStep = false;
    ++ticks;
  }

  // 5. Start of components created during the steps, then Update.
  RunPendingStarts();
  CheckRunLists();
  // Those made during the walk wait for the next frame.
  updating_.Walk(nextSerial_, [](Component& c, RunList::Call call) {
    ZANDREL_ASSERT(Runs(c) && c.started_, "a component that cannot run is on the update list");
    call(c);
  });

  // 6. Timed sequences.
  routines_.ResumeDue();

  // 7. Tweens.
  RunHook(kAfterUpdateHook);

  // 8. After-update: components (follow camera), then the camera rig.
  lateUpdating_.Walk(nextSerial_, [](Component& c, RunList::Call call) {
    ZANDREL_ASSERT(Runs(c) && c.started_, "a component that cannot run is on the late-update list");
    call(c);
  });
  RunHook(kAfterLateUpdateHook);

  // 9. Render, then the routines waiting for the end of the frame.
  RunHook(kRenderHook);
  routines_.ResumeEndOfFrame();

  // 10. Destruction, then a requested scene load.
  FlushDestroyed();
  if (!pendingScene_.empty()) {
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    LoadSceneNow(name);
  }
  RunHook(kEndOfFrameHook);
}

void World::RunPendingStarts() {
  // Nothing became ready since the last pass: what waits stays waiting.
  if (!startsDue_) return;
  startsDue_ = false;
  // Start may create components; they join this pass.
  starting_.Walk(UINT64_MAX, [&](Component& c, RunList::Call) {
    if (!Runs(c)) return;
    c.started_ = true;
    UpdateRunLists(c);
    c.Start();
  });
}

SceneObject& World::CreateObject(std::string name, Transform* parent) {
  auto& o = AdoptObject(std::make_unique<SceneObject>(*this, std::move(name)));
  if (parent) o.transform().SetParent(parent, false);
  return o;
}

SceneObject& World::AdoptObject(std::unique_ptr<SceneObject> o) {
  objects_.push_back(std::move(o));
  return *objects_.back();
}

void World::Register(Component& c) {
  c.serial_ = nextSerial_++;
  startsDue_ = true;
  components_.push_back(&c);
  serials_.push_back(c.serial_);
}

void World::Wake(SceneObject& o) {
  if (!o.activeInHierarchy_ || o.destroyed_) return;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    if (c->destroyed_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->enabled_ && !c->enableSent_ && o.activeInHierarchy_ && !c->destroyed_) {
      SetEnableSent(*c, true);
      c->OnEnable();
    }
  }
}

void World::NotifyActiveChanged(SceneObject& o, bool nowActive) {
  if (nowActive) {
    Wake(o);
    return;
  }
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    if (c->enableSent_) {
      SetEnableSent(*c, false);
      c->OnDisable();
    }
    routines_.StopAll(c);
  }
}

void World::NotifyEnabledChanged(Component& c, bool nowEnabled) {
  if (!c.owner_->activeInHierarchy_ || !c.awoken_ || c.destroyed_) return;
  if (nowEnabled && !c.enableSent_) {
    SetEnableSent(c, true);
    c.OnEnable();
  } else if (!nowEnabled && c.enableSent_) {
    SetEnableSent(c, false);
    c.OnDisable();
  }
}

void World::Destroy(SceneObject& object) {
  if (object.destroyed_) return;
  destroyQueue_.push_back(&object);
  std::vector<SceneObject*> all;
  CollectSubtree(object, all);
  for (SceneObject* o : all) {
    o->destroyed_ = true;
    for (auto& c : o->components_) UpdateRunLists(*c);  // nothing on it runs again
  }
}

void World::Destroy(Component& component) {
  if (component.destroyed_) return;
  componentDestroyQueue_.push_back(&component);
}

void World::DontDestroyOnLoad(SceneObject& root) {
  SceneObject* r = &root.transform().root().gameObject();
  if (std::find(persistent_.begin(), persistent_.end(), r) == persistent_.end()) persistent_.push_back(r);
}

void World::CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out) {
  out.push_back(&o);
  for (Transform* child : o.transform().children()) CollectSubtree(child->gameObject(), out);
}

void World::FlushDestroyed() {
  if (componentDestroyQueue_.empty() && destroyQueue_.empty() && !compactDue_) return;
  while (!componentDestroyQueue_.empty()) {
    Component* c = componentDestroyQueue_.back();
    componentDestroyQueue_.pop_back();
    if (c->destroyed_) continue;
    SceneObject& o = *c->owner_;
    if (c->enableSent_) {
      SetEnableSent(*c, false);
      c->OnDisable();
    }
    routines_.StopAll(c);
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
    Forget(c);
    auto& list = o.components_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
    ++o.componentsVersion_;
    o.NoteSubtreeChange();
  }
  // Destroying can mark more objects (OnDestroy destroying others): loop.
  while (!destroyQueue_.empty()) {
    std::vector<SceneObject*> queue;
    queue.swap(destroyQueue_);
    for (SceneObject* o : queue) {
      auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; });
      if (it != objects_.end()) DestroyNow(*o);
    }
  }
  CompactLists();
}

void World::Forget(Component* c) {
  const auto at = std::lower_bound(serials_.begin(), serials_.end(), c->serial_);
  if (at != serials_.end() && *at == c->serial_) components_[static_cast<size_t>(at - serials_.begin())] = nullptr;
  if (c->listed_ & kOnStarting) starting_.Remove(*c);
  if (c->listed_ & kOnUpdating) updating_.Remove(*c);
  if (c->listed_ & kOnLateUpdating) lateUpdating_.Remove(*c);
  c->listed_ = 0;
  compactDue_ = true;
  if (c->typedIn_)
    for (size_t id = 0; id < typed_.size(); ++id)
      if (c->typedIn_ >> id & 1u) std::erase(typed_[id].items, c);
  c->typedIn_ = 0;
}

namespace {
// A list's answer (a dynamic_cast) depends on the component's class alone.
bool TypedMatch(const Component& c, uint64_t bit, bool (*matches)(const Component&)) {
  const ComponentType* type = c.type();
  if (!type || type->type != typeid(c)) return matches(c);
  TypedListMemo& memo = type->typedLists;
  if (memo.known.load(std::memory_order_acquire) & bit) return memo.in.load(std::memory_order_relaxed) & bit;
  const bool in = matches(c);
  if (in) memo.in.fetch_or(bit, std::memory_order_relaxed);
  memo.known.fetch_or(bit, std::memory_order_release);
  return in;
}
}  // namespace

void World::SetEnableSent(Component& c, bool on) {
  c.enableSent_ = on;
  if (on) startsDue_ = true;  // enabled, awake and active: it may start now
  for (size_t id = 0; id < typed_.size(); ++id) {
    Typed& t = typed_[id];
    if (!t.matches) continue;
    const uint64_t bit = uint64_t(1) << id;
    if (!(c.typedKnown_ & bit)) {
      c.typedKnown_ |= bit;
      if (TypedMatch(c, bit, t.matches)) c.typedIn_ |= bit;
    }
    if (!(c.typedIn_ & bit)) continue;
    auto& items = t.items;
    const auto at = std::lower_bound(items.begin(), items.end(), c.serial_,
                                     [](const Component* x, uint64_t serial) { return x->serial_ < serial; });
    const bool there = at != items.end() && *at == &c;
    if (on && !there) items.insert(at, &c);
    if (!on && there) items.erase(at);
  }
  UpdateRunLists(c);
}

void World::NotifyIdleChanged(Component& c) { UpdateRunLists(c); }

namespace {
void VirtualUpdate(Component& c) { c.Update(); }
void VirtualLateUpdate(Component& c) { c.LateUpdate(); }
}  // namespace

void World::UpdateRunLists(Component& c) {
  const bool live = c.enableSent_ && !c.destroyed_ && !c.owner_->destroyed_;
  const bool runs = live && c.started_ && !c.idle_;
  // Unregistered types are called every frame, to be safe.
  uint8_t want = live && !c.started_ ? kOnStarting : 0;
  if (runs && (!c.type_ || c.type_->updates)) want |= kOnUpdating;
  if (runs && (!c.type_ || c.type_->lateUpdates)) want |= kOnLateUpdating;
  const uint8_t changed = want ^ c.listed_;
  if (!changed) return;
  c.listed_ = want;
  if (changed & kOnStarting) {
    if (want & kOnStarting) starting_.Add(c);
    else starting_.Remove(c);
  }
  // The type's own hooks are called directly when it is the component's
  // exact type (a registered factory may make a subclass); others go virtual.
  const bool exact = c.type_ && (changed & want & (kOnUpdating | kOnLateUpdating)) && c.type_->type == typeid(c);
  if (changed & kOnUpdating) {
    if (want & kOnUpdating) updating_.Add(c, exact && c.type_->update ? c.type_->update : &VirtualUpdate);
    else updating_.Remove(c);
  }
  if (changed & kOnLateUpdating) {
    if (want & kOnLateUpdating)
      lateUpdating_.Add(c, exact && c.type_->lateUpdate ? c.type_->lateUpdate : &VirtualLateUpdate);
    else lateUpdating_.Remove(c);
  }
}

void World::CheckRunLists() const {
#if ZANDREL_ASSERTS_ON
  // Every component that can run is on its lists, and only those.
  for (Component* c : components_) {
    if (!c) continue;
    const bool runs = Runs(*c);
    const int on = (starting_.Contains(*c) ? kOnStarting : 0) | (updating_.Contains(*c) ? kOnUpdating : 0) |
                   (lateUpdating_.Contains(*c) ? kOnLateUpdating : 0);
    ZANDREL_ASSERT(c->listed_ == on, "a component's run-list bits are out of step");
    ZANDREL_ASSERT(starting_.Contains(*c) == (runs && !c->started_), "the start list is out of step");
    const bool called = runs && c->started_ && !c->idle_;
    ZANDREL_ASSERT(updating_.Contains(*c) == (called && (!c->type_ || c->type_->updates)),
                   "the update list is out of step");
    ZANDREL_ASSERT(lateUpdating_.Contains(*c) == (called && (!c->type_ || c->type_->lateUpdates)),
                   "the late-update list is out of step");
  }
#endif
}

const std::vector<Component*>& World::TypedList(int id, bool (*matches)(const Component&)) const {
  if (id >= 64) throw std::logic_error("more than 64 per-type component lists");
  if (static_cast<size_t>(id) >= typed_.size()) typed_.resize(static_cast<size_t>(id) + 1);
  Typed& t = typed_[static_cast<size_t>(id)];
  if (!t.matches) {
    // First use: the enabled ones so far, in creation order.
    t.matches = matches;
    const uint64_t bit = uint64_t(1) << id;
    for (Component* c : components_) {
      if (!c) continue;
      c->typedKnown_ |= bit;
      if (!matches(*c)) continue;
      c->typedIn_ |= bit;
      if (c->enableSent_) t.items.push_back(c);
    }
  }
  return t.items;
}

void World::CompactLists() {
  compactDue_ = false;
  size_t kept = 0;
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i]) {
      components_[kept] = components_[i];
      serials_[kept] = serials_[i];
      ++kept;
    }
  components_.resize(kept);
  serials_.resize(kept);
}

void World::DestroyNow(SceneObject& root) {
  std::vector<SceneObject*> all;
  CollectSubtree(root, all);
  for (SceneObject* o : all) {
    o->destroyed_ = true;
    for (auto& cp : o->components_) {
      Component* c = cp.get();
      if (c->enableSent_) {
        SetEnableSent(*c, false);
        c->OnDisable();
      }
      routines_.StopAll(c);
    }
  }
  for (SceneObject* o : all)
    for (auto& cp : o->components_) {
      Component* c = cp.get();
      if (c->awoken_ && !c->destroyed_) c->OnDestroy();
      c->destroyed_ = true;
    }
  root.transform().SetParent(nullptr, false);
  for (SceneObject* o : all) {
    for (auto& cp : o->components_) Forget(cp.get());
    std::erase(persistent_, o);
  }
  // Delete leaves first so no child outlives its parent's transform.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    SceneObject* o = *it;
    auto pos = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; });
    if (pos != objects_.end()) objects_.erase(pos);
  }
  // components_ keeps its null slots until the end of the frame: a loop may be walking it.
}

std::vector<SceneObject*> World::RootObjects() const {
  std::vector<SceneObject*> roots;
  for (auto& o : objects_)
    if (!o->transform().parent()) roots.push_back(o.get());
  return roots;
}

SceneObject* World::FindByName(std::string_view name) const {
  for (SceneObject* r : RootObjects())
    if (auto* f = r->FindInHierarchy(name)) return f;
  return nullptr;
}

std::vector<SceneObject*> World::FindWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o->activeInHierarchy() && !o->destroyed() && o->tag() == tag) out.push_back(o.get());
  return out;
}

void World::UnloadScene() {
  for (SceneObject* root : RootObjects())
    if (std::find(persistent_.begin(), persistent_.end(), root) == persistent_.end()) DestroyNow(*root);
  sceneName_.clear();
}

void World::LoadScene(const std::string& name) { pendingScene_ = name; }

void World::LoadSceneNow(const std::string& name) {
  const auto file = Paths::ContentDir() / "scenes" / (name + ".json");
  UnloadScene();
  CompactLists();
  SceneLoader(*this).LoadScene(file);
  sceneName_ = name;
}

void World::LoadSceneFile(const std::filesystem::path& file) {
  UnloadScene();
  SceneLoader(*this).LoadScene(file);
  sceneName_ = file.stem().string();
}

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent) {
  return SceneLoader(*this).Copy(original, parent);
}

SceneObject& World::Instantiate(const SceneObject& original, const vec3& position, const quat& rotation) {
  SceneObject& o = SceneLoader(*this).Copy(original, nullptr, &position, &rotation);
  return o;
}

SceneObject& World::Instantiate(const Template& t, Transform* parent) {
  return SceneLoader(*this).Instantiate(t, parent);
}

SceneObject& World::Instantiate(const Template& t, const vec3& position, const quat& rotation) {
  return SceneLoader(*this).Instantiate(t, nullptr, &position, &rotation);
}

}  // namespace engine
