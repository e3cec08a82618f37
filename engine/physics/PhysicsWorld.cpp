#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/bullet/BulletScene.h"
#include "engine/physics/bullet/OverlapJudge.h"
#include "engine/physics/bullet/RayJudge.h"

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::BulletScene;
using physics_detail::CollisionProxy;
using physics_detail::JudgeOverlap;
using physics_detail::JudgeRay;
using physics_detail::OverlapVerdict;
using physics_detail::RayVerdict;
using physics_detail::ToBt;
using physics_detail::ToVec;

namespace {

// Queries see solid colliders on the mask's layers only.
bool Visible(const btCollisionObject* o, uint32_t mask) {
  const CollisionProxy* p = BulletScene::ProxyOf(o);
  return p && !p->trigger && o->hasContactResponse() && (mask >> p->record->object->layer() & 1u);
}

struct ClosestRay final : btCollisionWorld::ClosestRayResultCallback {
  ClosestRay(const btVector3& from, const btVector3& to, uint32_t m) : ClosestRayResultCallback(from, to), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Visible(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction <= m_closestHitFraction)
      child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  uint32_t mask;
  int child = -1;
};

struct Overlaps final : btCollisionWorld::ContactResultCallback {
  Overlaps(const btCollisionObject* probe, const BulletScene& s, Collider** out, int cap, uint32_t m)
      : me(probe), scene(s), results(out), capacity(cap), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return count < capacity && Visible(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0 || count >= capacity) return 0;
    const bool otherIs1 = w0->getCollisionObject() == me;
    const btCollisionObject* other = otherIs1 ? w1->getCollisionObject() : w0->getCollisionObject();
    const CollisionProxy* p = BulletScene::ProxyOf(other);
    Collider* c = p ? scene.ColliderOf(*p, otherIs1 ? index1 : index0) : nullptr;
    if (!c) return 0;
    for (int i = 0; i < count; ++i)
      if (results[i] == c) return 0;
    results[count++] = c;
    return 0;
  }
  const btCollisionObject* me;
  const BulletScene& scene;
  Collider** results;
  int capacity;
  uint32_t mask;
  int count = 0;
};

// The ray as Bullet's rayTest walks its broadphase tree with it
// (btSingleRayCallback, btDbvt::rayTestInternal): the same float
// operations, so the same boxes met. The walk casts against the visible
// objects whose leaf boxes it meets; a box above a leaf in the tree holds
// it, so the walk reaches every leaf box the ray meets.
struct WalkRay {
  WalkRay(const btVector3& start, const btVector3& to) : from(start) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) inverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
    for (int i = 0; i < 3; ++i) signs[i] = inverse[i] < 0.0;
    lambdaMax = dir.dot(to - from);
  }
  // The walk's ray has no box of its own: it tests the leaf's corners less
  // a zero vector, which are the corners to the bit.
  bool Meets(const btVector3 (&bounds)[2]) const {
    btScalar tmin = 1.f;
    return btRayAabb2(from, inverse, signs, bounds, tmin, 0.f, lambdaMax);
  }
  btVector3 from, inverse;
  unsigned int signs[3];
  btScalar lambdaMax;
};

// The visible bodies the walk would cast against: the first few to
// `met`; the count stops at one more than fit.
constexpr int kMetMost = 4;
int Met(const std::vector<BulletScene::QueryBox>& boxes, const WalkRay& ray, const btRigidBody* (&met)[kMetMost]) {
  int n = 0;
  for (const BulletScene::QueryBox& q : boxes) {
    if (!ray.Meets(q.bounds)) continue;
    if (n == kMetMost) return n + 1;
    met[n++] = q.body;
  }
  return n;
}

}  // namespace

PhysicsWorld::PhysicsWorld() : scene_(std::make_unique<BulletScene>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(World& world, double dt) {
  BulletScene* const stepped[] = {scene_.get(), world.drawn() ? apart_.get() : nullptr};
  // The bodies apart keep real time: fixed steps come 50 times a real
  // second at any time scale, so in slow motion each is a longer step here.
  const double scale = world.time().timeScale;
  const double apartDt = scale > 0 ? dt / scale : dt;
  for (BulletScene* s : stepped) {
    if (!s) continue;
    const double step = s == scene_.get() ? dt : apartDt;
    s->joints().ConnectWaiting();
    s->SyncTransforms(true, world.time().fixedStepsLeft, step);
    s->joints().BeforeStep();
    // Exactly one internal step; no interpolation of motion states.
    s->world().stepSimulation(static_cast<btScalar>(step), 0);
    s->AfterStep();
  }
  ++steps_;
  for (BulletScene* s : stepped) {
    if (!s) continue;
    s->contacts().Collect(s->dispatcher(), *s);
    s->contacts().Dispatch();
  }
}

BulletScene& PhysicsWorld::scene(const SceneObject& o) {
  return apart_ && (o.layer() & 31) == apartLayer_ ? *apart_ : *scene_;
}

void PhysicsWorld::SetLayerApart(int layer) {
  if (layer == apartLayer_) return;
  apartLayer_ = layer < 0 ? -1 : layer & 31;
  if (apartLayer_ >= 0 && !apart_) {
    apart_ = std::make_unique<BulletScene>();
    apart_->world().setGravity(scene_->world().getGravity());
  }
}

vec3 PhysicsWorld::gravity() const { return ToVec(scene_->world().getGravity()); }

void PhysicsWorld::SetGravity(const vec3& g) {
  for (BulletScene* s : {scene_.get(), apart_.get()}) {
    if (!s) continue;
    btDiscreteDynamicsWorld& w = s->world();
    w.setGravity(ToBt(g));
    // setGravity gave every body the new value, also those without gravity.
    for (int i = 0; i < w.getNumCollisionObjects(); ++i)
      if (btRigidBody* b = btRigidBody::upcast(w.getCollisionObjectArray()[i]);
          b && (b->getFlags() & BT_DISABLE_WORLD_GRAVITY))
        b->setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::SyncTransforms() {
  scene_->SyncTransforms(false);
  if (apart_) apart_->SyncTransforms(false);
}

void PhysicsWorld::IgnoreCollision(const SceneObject& a, const SceneObject& b, bool ignore) {
  BulletScene& s = scene(a);
  if (&s != &scene(b)) return;  // worlds apart never touch anyway
  BodyRecord* ra = s.RecordOf(a);
  BodyRecord* rb = s.RecordOf(b);
  if (ra && rb && ra != rb) s.Ignore(*ra, *rb, ignore);
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  scene_->SetLayerCollision(layerA, layerB, collide);
  if (apart_) apart_->SetLayerCollision(layerA, layerB, collide);
}

PhysicsWorld::RayMemo::Key PhysicsWorld::RayKey(const vec3& origin, const vec3& direction, float maxDistance,
                                                LayerMask mask) {
  RayMemo::Key key;
  std::memset(&key, 0, sizeof key);  // compared bytewise: no stray padding
  key.origin = origin;
  key.direction = direction;
  key.maxDistance = maxDistance;
  key.mask = mask.value;
  return key;
}

PhysicsWorld::RayMemo* PhysicsWorld::FindRay(const RayMemo::Key& key, uint64_t epoch) const {
  // Rays differ mostly in where they start: compare that first.
  uint64_t start;
  std::memcpy(&start, &key, sizeof start);
  for (size_t i = 0; i < std::size(rays_); ++i) {
    if (rayStarts_[i] != start) continue;
    RayMemo& m = rays_[i];
    if (m.valid && m.epoch == epoch && std::memcmp(&m.key, &key, sizeof key) == 0) return &m;
  }
  return nullptr;
}

PhysicsWorld::RayMemo& PhysicsWorld::NextRay(const RayMemo::Key& key, uint64_t epoch) const {
  RayMemo& m = rays_[nextRay_];
  std::memcpy(&rayStarts_[nextRay_], &key, sizeof rayStarts_[0]);
  nextRay_ = (nextRay_ + 1) % static_cast<int>(std::size(rays_));
  m.key = key;
  m.epoch = epoch;
  m.valid = true;
  return m;
}

void PhysicsWorld::CastInto(RayMemo& m, bool whetherOnly) const {
  m.result = RaycastHit{};
  bool full = true;
  const CastResult r = Cast(m.key.origin, m.key.direction, m.result, m.key.maxDistance, LayerMask(m.key.mask),
                            m.epoch, whetherOnly ? &full : nullptr);
  m.hit = r == CastResult::Hit;
  m.clearedCollider = r == CastResult::NoCollider;
  m.full = full;
}

bool PhysicsWorld::Raycast(const vec3& origin, const vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask) const {
  const RayMemo::Key key = RayKey(origin, direction, maxDistance, mask);
  const uint64_t epoch = scene_->QueryEpoch(mask.value) + SceneObject::LayerChanges();
  RayMemo* m = FindRay(key, epoch);
  if (!m) CastInto(*(m = &NextRay(key, epoch)), false);
  // Asked before only whether it hits: the same cast again, in full (the
  // epoch holds, so nothing it meets changed).
  else if (!m->full) CastInto(*m, false);
  // What the cast wrote into `hit`, written again.
  if (m->hit) hit = m->result;
  else if (m->clearedCollider) hit.collider = nullptr;
  return m->hit;
}

bool PhysicsWorld::Raycast(const vec3& origin, const vec3& direction, float maxDistance, LayerMask mask) const {
  const RayMemo::Key key = RayKey(origin, direction, maxDistance, mask);
  const uint64_t epoch = scene_->QueryEpoch(mask.value) + SceneObject::LayerChanges();
  if (const RayMemo* m = FindRay(key, epoch)) return m->hit;
  RayMemo& m = NextRay(key, epoch);
  CastInto(m, true);
  return m.hit;
}

PhysicsWorld::CastResult PhysicsWorld::Cast(const vec3& origin, const vec3& direction, RaycastHit& hit,
                                            float maxDistance, LayerMask mask, uint64_t epoch, bool* full) const {
  const float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance > 0)) return CastResult::Miss;
  const float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
  const vec3 dir = direction / len;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * reach);
  const btRigidBody* met[kMetMost] = {};
  const int n = directQueries_ && to != from ? Met(scene_->queryBoxes(mask.value, epoch), WalkRay(from, to), met)
                                             : kMetMost + 1;
  if (n == 0) return CastResult::Miss;
  // Told by the shapes where Bullet's cast cannot answer otherwise: started
  // well inside a body met, a miss of that body (its cast adds nothing);
  // for a caller asking only whether, passing well into the one body left,
  // a hit (any hit on our shapes names a collider). With two left the
  // answer is cast in full now: asked in full later, while nothing changed,
  // it must be the one given now, and the walk breaks a tie between two
  // bodies by its tree's order, which each step reshapes. Far from the
  // origin the float rounding of Bullet's cast outgrows the margins there.
  const float extent = std::max({std::abs(origin.x), std::abs(origin.y), std::abs(origin.z)}) + reach;
  int left = n;  // bodies whose casts may add a hit
  const btRigidBody* only = met[0];
  if (n <= kMetMost && extent < 1e3f) {
    left = 0;
    bool hit = false;
    for (int i = 0; i < n; ++i) {
      const RayVerdict v = JudgeRay(*met[i]->getCollisionShape(), met[i]->getWorldTransform(), from, to);
      if (v == RayVerdict::Miss) continue;
      only = met[i];
      hit = v == RayVerdict::Hit;
      ++left;
    }
    if (left == 0) return CastResult::Miss;
    if (left == 1 && hit && full) {
      *full = false;
      return CastResult::Hit;
    }
  }
  ClosestRay cb(from, to, mask);
  if (left == 1) {
    // What the walk would cast that can hit, without the walk.
    btTransform fromT = btTransform::getIdentity(), toT = btTransform::getIdentity();
    fromT.setOrigin(from);
    toT.setOrigin(to);
    btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btRigidBody*>(only), only->getCollisionShape(),
                                    only->getWorldTransform(), cb);
  } else {
    scene_->world().rayTest(from, to, cb);
  }
  if (!cb.hasHit()) return CastResult::Miss;
  const CollisionProxy* p = BulletScene::ProxyOf(cb.m_collisionObject);
  hit.collider = p ? scene_->ColliderOf(*p, cb.child) : nullptr;
  if (!hit.collider) return CastResult::NoCollider;
  hit.point = ToVec(cb.m_hitPointWorld);
  hit.normal = glm::normalize(ToVec(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * reach;
  return CastResult::Hit;
}

int PhysicsWorld::OverlapCapsule(const vec3& p0, const vec3& p1, float radius, Collider** results, int capacity,
                                 LayerMask mask) const {
  if (!results || capacity <= 0 || !(radius >= 0)) return 0;
  const vec3 d = p1 - p0;
  const float h = glm::length(d);
  btCapsuleShape shape(radius, h);
  const btQuaternion turn =
      h > 1e-6f ? shortestArcQuat(btVector3(0, 1, 0), ToBt(d / h)) : btQuaternion::getIdentity();
  const btTransform pose(turn, ToBt((p0 + p1) * 0.5f));
  // Bullet tests the bodies whose broadphase box meets the capsule's box
  // (the same test here, so the same bodies): with none visible among
  // them, nothing overlaps.
  btVector3 lo, hi;
  shape.getAabb(pose, lo, hi);
  constexpr int kNearMost = 4;
  const btRigidBody* near[kNearMost];
  int n = 0;
  for (const BulletScene::QueryBox& q : scene_->queryBoxes(mask.value, scene_->QueryEpoch(mask.value) +
                                                                          SceneObject::LayerChanges())) {
    const btVector3 &min = q.bounds[0], &max = q.bounds[1];
    if (min.x() <= hi.x() && max.x() >= lo.x() && min.y() <= hi.y() && max.y() >= lo.y() && min.z() <= hi.z() &&
        max.z() >= lo.z()) {
      if (n == kNearMost) {
        ++n;
        break;
      }
      near[n++] = q.body;
    }
  }
  if (n == 0) return 0;
  // Told by the shapes when each is well apart from the capsule or well
  // into it: none, or one collider (its place in Bullet's order, which
  // decides more, does not matter then).
  const float extent =
      std::max({std::abs(p0.x), std::abs(p0.y), std::abs(p0.z), std::abs(p1.x), std::abs(p1.y), std::abs(p1.z)}) +
      radius;
  if (directQueries_ && n <= kNearMost && extent < 1e3f) {
    Collider* found = nullptr;
    int count = 0;
    bool sure = true;
    const btVector3 a = ToBt(p0), b = ToBt(p1);
    for (int i = 0; i < n && sure && count < 2; ++i) {
      const btCollisionShape& s = *near[i]->getCollisionShape();
      const btTransform& at = near[i]->getWorldTransform();
      const CollisionProxy& proxy = *BulletScene::ProxyOf(near[i]);
      auto judge = [&](const btCollisionShape& part, const btTransform& partAt, int child) {
        const OverlapVerdict v = JudgeOverlap(part, partAt, a, b, radius);
        if (v == OverlapVerdict::Unsure) sure = false;
        if (v != OverlapVerdict::Overlap) return;
        ++count;
        found = scene_->ColliderOf(proxy, child);
      };
      if (s.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
        judge(s, at, -1);
        continue;
      }
      const auto& compound = static_cast<const btCompoundShape&>(s);
      // With a tree Bullet asks only the children whose boxes it meets.
      if (compound.getDynamicAabbTree()) sure = false;
      for (int c = 0; c < compound.getNumChildShapes() && sure && count < 2; ++c)
        judge(*compound.getChildShape(c), at * compound.getChildTransform(c), c);
    }
    if (sure && count == 0) return 0;
    if (sure && count == 1 && found) {
      results[0] = found;
      return 1;
    }
  }
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  Overlaps cb(&probe, *scene_, results, capacity, mask);
  scene_->world().contactTest(&probe, cb);
  return cb.count;
}

}  // namespace engine
