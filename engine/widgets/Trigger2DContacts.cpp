/*
 * Compares the collider pairs that overlap now with those of the step before and reports the
 * differences to the components on both sides. Add and Disable keep the id-sorted list that Step
 * walks; Disable also queues exits for the next step, while Remove drops a collider's pairs and
 * queued exits silently. Step gathers its events before the first handler runs, because handlers
 * may change these lists.
 */
#include "engine/widgets/Trigger2DContacts.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/widgets/Collider2D.h"

namespace engine {

std::vector<Trigger2DContacts::Entry>::iterator Trigger2DContacts::Find(uint64_t id) {
  // Gives the insertion point when the id is absent, so callers must check both for the end and
  // for an equal id.
  return std::lower_bound(colliders_.begin(), colliders_.end(), id,
                          [](const Entry& e, uint64_t i) { return e.id < i; });
}

Ref<Collider2D> Trigger2DContacts::Get(uint64_t id) {
  auto it = Find(id);
  return it != colliders_.end() && it->id == id ? it->collider : Ref<Collider2D>();
}

uint64_t Trigger2DContacts::Add(Collider2D& collider) {
  // A collider keeps its id across disable and enable, so the order stays.
  const uint64_t id = collider.id() ? collider.id() : nextId_++;
  auto it = Find(id);
  if (it != colliders_.end() && it->id == id) it->collider = Ref<Collider2D>(&collider);
  else colliders_.insert(it, Entry{id, Ref<Collider2D>(&collider)});
  return id;
}

void Trigger2DContacts::Disable(Collider2D& collider) {
  const uint64_t id = collider.id();
  if (auto it = Find(id); it != colliders_.end() && it->id == id) colliders_.erase(it);
  for (auto it = touching_.begin(); it != touching_.end();) {
    if (it->first != id && it->second != id) {
      ++it;
      continue;
    }
    const uint64_t otherId = it->first == id ? it->second : it->first;
    Ref<Collider2D> self(&collider);
    // Both refs are stored with the pair because the disabled collider has left the list, and Get
    // could no longer find it at the next step.
    Ref<Collider2D> other = Get(otherId);
    // The other side may already be gone from the list (hidden in the same
    // change); it then gets no report, being inactive itself.
    if (other) endedByDisable_.push_back(it->first == id ? Pending{*it, self, other} : Pending{*it, other, self});
    it = touching_.erase(it);
  }
}

void Trigger2DContacts::Remove(Collider2D& collider) {
  const uint64_t id = collider.id();
  if (auto it = Find(id); it != colliders_.end() && it->id == id) colliders_.erase(it);
  std::erase_if(touching_, [&](const Key& k) { return k.first == id || k.second == id; });
  std::erase_if(endedByDisable_, [&](const Pending& p) { return p.key.first == id || p.key.second == id; });
}

void Trigger2DContacts::Report(Collider2D& receiverSide, Collider2D& other, bool enter) {
  std::vector<Component*> receivers;
  for (auto& c : receiverSide.gameObject().components()) receivers.push_back(c.get());
  Ref<Collider2D> otherRef(&other);
  for (Component* c : receivers) {
    // An earlier receiver may have destroyed the other collider or switched this component off, so
    // both are checked before each call.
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
  // Queued exits go first: a collider disabled and enabled again between steps gets its exit
  // before the new enter. Clearing the queue before any report leaves exits queued by handlers for
  // the next step.
  for (Pending& p : endedByDisable_) events.push_back({p.a, p.b, false});
  endedByDisable_.clear();

  live_.clear();
  for (const Entry& e : colliders_)
    if (Collider2D* c = e.collider.get(); c && c->isActiveAndEnabled()) live_.push_back({e.id, c, c->ScreenBounds()});

  now_.clear();
  for (size_t i = 0; i < live_.size(); ++i)
    for (size_t j = i + 1; j < live_.size(); ++j) {
      // The raw pointers in live_ are used only in this search, before any handler can destroy a
      // collider.
      const Live& a = live_[i];
      const Live& b = live_[j];
      if (!a.collider->isTrigger && !b.collider->isTrigger) continue;
      if (&a.collider->gameObject() == &b.collider->gameObject()) continue;
      if (a.bounds.Overlaps(b.bounds)) now_.push_back({a.id, b.id});
    }

  // With (1,2) and (1,3) touching before and (1,3) and (2,3) now, (1,2) exits, (2,3) enters and
  // (1,3) stays silent.
  for (const Key& k : touching_)
    if (!std::binary_search(now_.begin(), now_.end(), k)) events.push_back({Get(k.first), Get(k.second), false});
  for (const Key& k : now_)
    if (!std::binary_search(touching_.begin(), touching_.end(), k))
      events.push_back({Get(k.first), Get(k.second), true});
  // Swapped before the reports, so a handler that disables a collider ends pairs of the new set.
  touching_.swap(now_);

  // Reports may hide or destroy widgets; each one checks its colliders again.
  for (Event& e : events) {
    if (!e.a || !e.b) continue;
    Report(*e.a, *e.b, e.enter);
    if (!e.a || !e.b) continue;
    Report(*e.b, *e.a, e.enter);
  }
}

}  // namespace engine
