#include "engine/physics/bullet/ContactTracker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/BulletScene.h"

namespace engine::physics_detail {

namespace {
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
    for (int k = 0; k < count; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > stay) continue;
      const BulletScene::Part c0 = BulletScene::PartOf(*p0, pt.m_index0);
      const BulletScene::Part c1 = BulletScene::PartOf(*p1, pt.m_index1);
      if (!c0.collider || !c1.collider || c0.collider == c1.collider) continue;
      const bool firstIs0 = c0.id < c1.id;
      touches_.push_back(Touch{KeyOf(c0.id, c1.id), trigger, firstIs0 ? c0.collider : c1.collider,
                               firstIs0 ? c1.collider : c0.collider, firstIs0 ? p0->record : p1->record,
                               firstIs0 ? p1->record : p0->record, &pt, !firstIs0, pt.getDistance() <= begin});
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
  if (touches_.size() <= 64) {
    for (size_t i = 1; i < touches_.size(); ++i) {
      if (!byKey(touches_[i], touches_[i - 1])) continue;
      const Touch t = touches_[i];
      size_t j = i;
      for (; j > 0 && byKey(t, touches_[j - 1]); --j) touches_[j] = touches_[j - 1];
      touches_[j] = t;
    }
  } else {
    std::stable_sort(touches_.begin(), touches_.end(), byKey);
  }
  size_t prev = 0;
  auto endPrevious = [&](uint64_t upTo) {
    // Mostly the next pair is this one again: nothing ends.
    if (prev == previous_.size() || previous_[prev].key >= upTo) return;
    for (; prev < previous_.size() && previous_[prev].key < upTo; ++prev) {
      if (!previous_[prev].trigger) continue;
      const uint64_t key = previous_[prev].key;
      Event e{Kind::Exit, scene.ColliderById(uint32_t(key >> 32)), scene.ColliderById(uint32_t(key))};
      events_.push_back(std::move(e));
    }
  };
  for (size_t i = 0; i < touches_.size();) {
    size_t j = i;
    while (j < touches_.size() && touches_[j].key == touches_[i].key) ++j;
    const Touch& t = touches_[i];
    endPrevious(t.key);
    const bool known = prev < previous_.size() && previous_[prev].key == t.key;
    if (known) ++prev;
    bool firm = false;
    for (size_t k = i; k < j; ++k) firm = firm || touches_[k].firm;
    if (!known && !firm) {
      i = j;
      continue;
    }
    current_.push_back({t.key, t.trigger});
    if (!known) {
      Event e{t.trigger ? Kind::Enter : Kind::Contact, t.a, t.b,
              t.recordA ? t.recordA->preVelocity : vec3(0.f), t.recordB ? t.recordB->preVelocity : vec3(0.f)};
      if (!t.trigger) {
        e.firstPoint = static_cast<uint32_t>(points_.size());
        for (size_t k = i; k < j; ++k) points_.push_back(PointOf(touches_[k]));
        e.pointCount = static_cast<uint32_t>(j - i);
      }
      events_.push_back(std::move(e));
    }
    i = j;
  }
  endPrevious(UINT64_MAX);
  previous_.swap(current_);
}

ContactPoint ContactTracker::PointOf(const Touch& t) {
  const btManifoldPoint& pt = *t.source;
  // Bullet's normal points from body 1 toward body 0.
  const vec3 normal = CleanNormal(pt.m_normalWorldOnB);
  const vec3 at = ToVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
  return ContactPoint{at, t.flip ? -normal : normal, pt.getDistance()};
}

void ContactTracker::Forget(Collider& leaving, const BulletScene& scene) {
  const uint32_t id = leaving.id();
  auto involves = [id](uint64_t key) { return uint32_t(key >> 32) == id || uint32_t(key) == id; };
  for (const Pair& p : previous_) {
    if (!p.trigger || !involves(p.key)) continue;
    Collider* a = scene.ColliderById(uint32_t(p.key >> 32));
    Collider* b = scene.ColliderById(uint32_t(p.key));
    owedExits_.push_back(Event{Kind::Exit, a, b});
  }
  std::erase_if(previous_, [&](const Pair& p) { return involves(p.key); });
}

void ContactTracker::Dispatch() {
  if (owedExits_.empty() && events_.empty()) return;
  // Reports may disable colliders (owing new exits) or change bodies: work
  // on copies so those land in the next dispatch.
  sending_.clear();
  sending_.swap(owedExits_);
  sending_.insert(sending_.end(), events_.begin(), events_.end());
  sendingPoints_.swap(points_);
  events_.clear();
  points_.clear();
  for (const Event& e : sending_) Send(e, sendingPoints_);
  sending_.clear();
}

void ContactTracker::Send(const Event& e, const std::vector<ContactPoint>& points) {
  Collider* a = e.a.get();
  Collider* b = e.b.get();
  if (!a || !b) return;
  switch (e.kind) {
    case Kind::Contact: {
      Collision toA;
      toA.collider = b;
      toA.rigidbody = b->attachedRigidbody();
      toA.gameObject = &b->gameObject();
      toA.contacts.assign(points.begin() + e.firstPoint, points.begin() + e.firstPoint + e.pointCount);
      toA.relativeVelocity = e.velocityB - e.velocityA;
      SendTo(a->gameObject(), [&](Component& c) { c.OnCollisionEnter(toA); });
      if (!(a = e.a.get()) || !(b = e.b.get())) return;
      Collision toB;
      toB.collider = a;
      toB.rigidbody = a->attachedRigidbody();
      toB.gameObject = &a->gameObject();
      toB.contacts = toA.contacts;
      for (ContactPoint& p : toB.contacts) p.normal = -p.normal;
      toB.relativeVelocity = -toA.relativeVelocity;
      SendTo(b->gameObject(), [&](Component& c) { c.OnCollisionEnter(toB); });
      break;
    }
    case Kind::Enter:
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
