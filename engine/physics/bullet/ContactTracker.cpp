/*
 * Turns Bullet's contact manifolds into begin and end reports for pairs of colliders and delivers
 * them to the components on both objects. Collect reduces the manifolds to touches sorted by pair
 * key and merges them with the sorted pairs of the previous call; Begin and EndTrigger queue
 * events from the differences. Forget queues exits for a collider that leaves between two
 * collections. SendAll delivers what is queued. Collect empties the event list, so SendAll has to
 * run before the next Collect or those events are lost.
 */
#include "engine/physics/bullet/ContactTracker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/BulletScene.h"

namespace engine::physics_detail {

namespace {
// The smaller id goes in the high half, so both argument orders give one key: KeyOf(7, 3) and
// KeyOf(3, 7) are both (3 << 32) | 7. EndTrigger and Forget read the ids back out of the halves.
uint64_t KeyOf(uint32_t x, uint32_t y) {
  return x < y ? (uint64_t(x) << 32) | y : (uint64_t(y) << 32) | x;
}

// Face contacts come out of the narrowphase a hair off the axis (1e-6);
// snap that noise so a floor's normal is exactly (0, 1, 0).
vec3 CleanNormal(const btVector3& n) {
  vec3 v = ToVec(n);
  for (int i = 0; i < 3; ++i)
    if (std::abs(v[i]) < 1e-5f) v[i] = 0;
  const float len = glm::length(v);
  // A zero vector is returned as it is, since dividing by its length would give NaN.
  return len > 0 ? v / len : v;
}

template <class F>
void SendTo(SceneObject& o, F&& f) {
  if (o.destroyed()) return;
  // Handlers may add components; index so the list can grow.
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component* c = o.components()[i].get();
    if (c->isActiveAndEnabled()) f(*c);
  }
}
}  // namespace

// Runs after a step, while its manifolds still exist: touches_ keeps raw manifold pointers, which
// Begin reads before this returns.
void ContactTracker::Collect(btCollisionDispatcher& dispatcher, const BulletScene& scene) {
  touches_.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    const CollisionProxy* p0 = BulletScene::ProxyOf(m->getBody0());
    const CollisionProxy* p1 = BulletScene::ProxyOf(m->getBody1());
    if (!p0 || !p1) continue;
    const bool trigger = p0->trigger || p1->trigger;
    // Balls are solved only once they dent the other shape (processing
    // threshold 0): their contact begins there, so the velocity read in
    // the report is the bounce, and lasts while within 1 mm, so a resting
    // ball does not flicker.
    const float stay = trigger ? 0.f : kTouchDistance;
    const float begin = trigger || p0->ball || p1->ball ? 0.f : kTouchDistance;
    // The touch being extended by consecutive points of one pair. It points into touches_, which
    // may reallocate on emplace_back, so it is reassigned from that same call. A skipped point
    // does not end a run, so first to last can span points that Begin has to filter out again.
    Touch* run = nullptr;
    for (int k = 0; k < count; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > stay) continue;
      const BulletScene::Part c0 = BulletScene::PartOf(*p0, pt.m_index0);
      const BulletScene::Part c1 = BulletScene::PartOf(*p1, pt.m_index1);
      if (!c0.collider || !c1.collider || c0.collider == c1.collider) continue;
      const bool firm = pt.getDistance() <= begin;
      const bool firstIs0 = c0.id < c1.id;
      Collider* a = firstIs0 ? c0.collider : c1.collider;
      Collider* b = firstIs0 ? c1.collider : c0.collider;
      if (run && run->a == a && run->b == b) {
        run->last = k;
        run->firm = run->firm || firm;
        continue;
      }
      run = &touches_.emplace_back(Touch{KeyOf(c0.id, c1.id), a, b, m, p0, p1, k, k, trigger, !firstIs0, firm});
    }
  }
  current_.clear();
  events_.clear();
  points_.clear();
  if (touches_.empty() && previous_.empty()) return;
  // Stable: points keep the order of manifolds and points within a pair.
  // A step has a few touches, mostly in order already: insertion is the
  // cheapest stable sort for that (std::stable_sort takes a buffer each time).
  const auto byKey = [](const Touch& x, const Touch& y) { return x.key < y.key; };
  if (touches_.size() <= 64) [[likely]] {
    for (size_t i = 1; i < touches_.size(); ++i) {
      if (!byKey(touches_[i], touches_[i - 1])) continue;
      const Touch t = touches_[i];
      size_t j = i;
      // Stopping at an equal key is what keeps the sort stable.
      for (; j > 0 && byKey(t, touches_[j - 1]); --j) touches_[j] = touches_[j - 1];
      touches_[j] = t;
    }
  } else {
    std::stable_sort(touches_.begin(), touches_.end(), byKey);
  }
  size_t prev = 0;
  // Both lists ascend by key, so one pass finds the differences. With previous keys 3, 5, 9 and
  // touches 5, 7: 3 ends before 5 is handled, 5 is known, 7 begins, and 9 ends in the final call.
  // Only triggers get an exit event; a solid pair ends silently.
  const auto endPrevious = [&](uint64_t upTo) {
    for (; prev < previous_.size() && previous_[prev].key < upTo; ++prev)
      if (previous_[prev].trigger) [[unlikely]] EndTrigger(previous_[prev].key, scene);
  };
  for (size_t i = 0; i < touches_.size();) {
    const Touch& t = touches_[i];
    size_t j = i + 1;
    bool firm = t.firm;
    // A pair can have several touches, from separate manifolds or broken runs; one firm touch is
    // enough to begin it.
    for (; j < touches_.size() && touches_[j].key == t.key; ++j) firm = firm || touches_[j].firm;
    endPrevious(t.key);
    const bool known = prev < previous_.size() && previous_[prev].key == t.key;
    if (known) {
      ++prev;
    } else if (!firm) {
      // Left out of current_, so a ball 0.5 mm away stays unknown and can still begin once its
      // distance reaches 0 or less.
      i = j;
      continue;
    }
    current_.push_back({t.key, t.trigger});
    if (!known) [[unlikely]] Begin(i, j);
    i = j;
  }
  endPrevious(UINT64_MAX);
  previous_.swap(current_);
}

void ContactTracker::EndTrigger(uint64_t key, const BulletScene& scene) {
  events_.push_back(Event{Kind::Exit, scene.ColliderById(uint32_t(key >> 32)), scene.ColliderById(uint32_t(key))});
}

void ContactTracker::Begin(size_t from, size_t to) {
  const Touch& t = touches_[from];
  const BodyRecord* recordA = (t.flip ? t.proxy1 : t.proxy0)->record;
  const BodyRecord* recordB = (t.flip ? t.proxy0 : t.proxy1)->record;
  // The solver has already changed the current velocities, so the ones noted before the step are
  // reported; a side without a record counts as at rest.
  Event e{t.trigger ? Kind::Enter : Kind::Contact, t.a, t.b, recordA ? recordA->preVelocity : vec3(0.f),
          recordB ? recordB->preVelocity : vec3(0.f)};
  if (!t.trigger) {
    // An offset rather than a pointer, because points_ may reallocate as later pairs add to it.
    e.firstPoint = static_cast<uint32_t>(points_.size());
    // The points each touch holds: those of its row that name its colliders.
    for (size_t i = from; i < to; ++i) {
      const Touch& r = touches_[i];
      Collider* const c0 = r.flip ? r.b : r.a;
      Collider* const c1 = r.flip ? r.a : r.b;
      for (int k = r.first; k <= r.last; ++k) {
        const btManifoldPoint& pt = r.manifold->getContactPoint(k);
        if (pt.getDistance() > kTouchDistance) continue;
        if (BulletScene::PartOf(*r.proxy0, pt.m_index0).collider != c0 ||
            BulletScene::PartOf(*r.proxy1, pt.m_index1).collider != c1)
          continue;
        // Bullet's normal points from body 1 toward body 0.
        const vec3 normal = CleanNormal(pt.m_normalWorldOnB);
        const vec3 at = ToVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
        // Stored normals point from b toward a. With id 4 on body 0 and id 2 on body 1, a is 2 and
        // flip is set; Bullet's normal points toward 4, so it is negated.
        points_.push_back(ContactPoint{at, r.flip ? -normal : normal, pt.getDistance()});
      }
    }
    e.pointCount = static_cast<uint32_t>(points_.size()) - e.firstPoint;
  }
  events_.push_back(std::move(e));
}

// Call while both ids still resolve in the scene. The exits go to owedExits_ because Collect
// clears events_.
void ContactTracker::Forget(Collider& leaving, const BulletScene& scene) {
  const uint32_t id = leaving.id();
  auto involves = [id](uint64_t key) { return uint32_t(key >> 32) == id || uint32_t(key) == id; };
  for (const Pair& p : previous_) {
    if (!p.trigger || !involves(p.key)) continue;
    Collider* a = scene.ColliderById(uint32_t(p.key >> 32));
    Collider* b = scene.ColliderById(uint32_t(p.key));
    owedExits_.push_back(Event{Kind::Exit, a, b});
  }
  // A trigger pair left here would be missing from the next Collect's touches and get a second
  // exit.
  std::erase_if(previous_, [&](const Pair& p) { return involves(p.key); });
}

void ContactTracker::SendAll() {
  // Reports may disable colliders (owing new exits) or change bodies: work
  // on copies so those land in the next dispatch.
  sending_.clear();
  sending_.swap(owedExits_);
  sending_.insert(sending_.end(), events_.begin(), events_.end());
  // Events hold offsets into the points, so both lists must change hands together.
  sendingPoints_.swap(points_);
  events_.clear();
  points_.clear();
  for (const Event& e : sending_) Send(e, sendingPoints_);
  sending_.clear();
}

void ContactTracker::Send(const Event& e, const std::vector<ContactPoint>& points) {
  Collider* a = e.a.get();
  Collider* b = e.b.get();
  // A collider can be gone by the time its report is delivered; the report is then dropped for
  // both sides.
  if (!a || !b) return;
  switch (e.kind) {
    case Kind::Contact: {
      Collision& toA = toA_;
      toA.collider = b;
      toA.rigidbody = b->attachedRigidbody();
      toA.gameObject = &b->gameObject();
      toA.contacts.assign(points.begin() + e.firstPoint, points.begin() + e.firstPoint + e.pointCount);
      // Velocity of the other side as seen from the receiver: a ball as a, falling at (0, -5, 0)
      // onto a resting floor, gets (0, 5, 0), and the floor gets the negation.
      toA.relativeVelocity = e.velocityB - e.velocityA;
      SendTo(a->gameObject(), [&](Component& c) { c.OnCollisionEnter(toA); });
      // The handlers just called may have destroyed either collider, so both are looked up again
      // before b's side is told.
      if (!(a = e.a.get()) || !(b = e.b.get())) return;
      Collision& toB = toB_;
      toB.collider = a;
      toB.rigidbody = a->attachedRigidbody();
      toB.gameObject = &a->gameObject();
      toB.contacts.assign(toA.contacts.begin(), toA.contacts.end());
      for (ContactPoint& p : toB.contacts) p.normal = -p.normal;
      toB.relativeVelocity = -toA.relativeVelocity;
      SendTo(b->gameObject(), [&](Component& c) { c.OnCollisionEnter(toB); });
      break;
    }
    case Kind::Enter:
      // The other collider is looked up for each component: once a handler destroys it, the
      // remaining components are not called.
      SendTo(a->gameObject(), [&](Component& c) { if (Collider* o = e.b.get()) c.OnTriggerEnter(*o); });
      if ((a = e.a.get()) && (b = e.b.get()))
        SendTo(b->gameObject(), [&](Component& c) { if (Collider* o = e.a.get()) c.OnTriggerEnter(*o); });
      break;
    case Kind::Exit:
      SendTo(a->gameObject(), [&](Component& c) { if (Collider* o = e.b.get()) c.OnTriggerExit(*o); });
      if ((a = e.a.get()) && (b = e.b.get()))
        SendTo(b->gameObject(), [&](Component& c) { if (Collider* o = e.a.get()) c.OnTriggerExit(*o); });
      break;
  }
}

}  // namespace engine::physics_detail
