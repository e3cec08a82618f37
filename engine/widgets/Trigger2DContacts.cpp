#include "engine/widgets/Trigger2DContacts.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/widgets/Collider2D.h"

namespace engine {

uint64_t Trigger2DContacts::Add(Collider2D& collider) {
  // A collider keeps its id across disable and enable, so the order stays.
  const uint64_t id = collider.id() ? collider.id() : nextId_++;
  colliders_[id] = Ref<Collider2D>(&collider);
  return id;
}

void Trigger2DContacts::Disable(Collider2D& collider) {
  const uint64_t id = collider.id();
  colliders_.erase(id);
  for (auto it = touching_.begin(); it != touching_.end();) {
    if (it->first != id && it->second != id) {
      ++it;
      continue;
    }
    const uint64_t otherId = it->first == id ? it->second : it->first;
    Ref<Collider2D> self(&collider);
    Ref<Collider2D> other;
    if (auto o = colliders_.find(otherId); o != colliders_.end()) other = o->second;
    // The other side may already be gone from the map (hidden in the same
    // change); it then gets no report, being inactive itself.
    if (other) endedByDisable_.push_back(it->first == id ? Pending{*it, self, other} : Pending{*it, other, self});
    it = touching_.erase(it);
  }
}

void Trigger2DContacts::Remove(Collider2D& collider) {
  const uint64_t id = collider.id();
  colliders_.erase(id);
  std::erase_if(touching_, [&](const Key& k) { return k.first == id || k.second == id; });
  std::erase_if(endedByDisable_, [&](const Pending& p) { return p.key.first == id || p.key.second == id; });
}

void Trigger2DContacts::Report(Collider2D& receiverSide, Collider2D& other, bool enter) {
  std::vector<Component*> receivers;
  for (auto& c : receiverSide.gameObject().components()) receivers.push_back(c.get());
  Ref<Collider2D> otherRef(&other);
  for (Component* c : receivers) {
    if (!otherRef || !c->isActiveAndEnabled()) continue;
    if (enter) c->OnTriggerEnter2D(other);
    else c->OnTriggerExit2D(other);
  }
}

void Trigger2DContacts::Step() {
  // Most steps of a match have no 2D collider shown at all.
  if (colliders_.empty() && touching_.empty() && endedByDisable_.empty()) return;
  struct Event {
    Ref<Collider2D> a, b;
    bool enter;
  };
  std::vector<Event> events;
  for (Pending& p : endedByDisable_) events.push_back({p.a, p.b, false});
  endedByDisable_.clear();

  struct Live {
    uint64_t id;
    Collider2D* collider;
    Rect bounds;
  };
  std::vector<Live> live;
  for (auto& [id, ref] : colliders_)
    if (Collider2D* c = ref.get(); c && c->isActiveAndEnabled()) live.push_back({id, c, c->ScreenBounds()});

  std::set<Key> now;
  for (size_t i = 0; i < live.size(); ++i)
    for (size_t j = i + 1; j < live.size(); ++j) {
      const Live& a = live[i];
      const Live& b = live[j];
      if (!a.collider->isTrigger && !b.collider->isTrigger) continue;
      if (&a.collider->gameObject() == &b.collider->gameObject()) continue;
      if (a.bounds.Overlaps(b.bounds)) now.insert({a.id, b.id});
    }

  auto find = [&](uint64_t id) {
    auto it = colliders_.find(id);
    return it == colliders_.end() ? Ref<Collider2D>() : it->second;
  };
  for (const Key& k : touching_)
    if (!now.count(k)) events.push_back({find(k.first), find(k.second), false});
  for (const Key& k : now)
    if (!touching_.count(k)) events.push_back({find(k.first), find(k.second), true});
  touching_ = std::move(now);

  // Reports may hide or destroy widgets; each one checks its colliders again.
  for (Event& e : events) {
    if (!e.a || !e.b) continue;
    Report(*e.a, *e.b, e.enter);
    if (!e.a || !e.b) continue;
    Report(*e.b, *e.a, e.enter);
  }
}

}  // namespace engine
