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

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::BulletScene;
using physics_detail::CollisionProxy;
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

// Whether the segment from a to b may cross the box grown by `slack`
// (exact in doubles; the slack covers Bullet's float rounding).
bool MayCross(const btVector3& lo, const btVector3& hi, const btVector3& a, const btVector3& b, double slack) {
  double t0 = 0, t1 = 1;
  for (int i = 0; i < 3; ++i) {
    const double from = a[i], d = double(b[i]) - from;
    const double low = lo[i] - slack, high = hi[i] + slack;
    if (d == 0) {
      if (from < low || from > high) return false;
      continue;
    }
    double u = (low - from) / d, v = (high - from) / d;
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

const btDbvtAabbMm& LeafBox(const btRigidBody& body) {
  return static_cast<const btDbvtProxy*>(body.getBroadphaseHandle())->leaf->volume;
}

// Bullet's rayTest visits every object whose broadphase box the ray
// crosses and casts against the visible ones, closest first wins. Most of
// the game's rays have no visible object in reach, or one: those are
// answered without the walk over the broadphase tree, with the same
// answer. `only` is the one body that may be in reach; the count stops at 2.
int InReach(const BulletScene& scene, const btVector3& from, const btVector3& to, double slack, uint32_t mask,
            const btRigidBody*& only) {
  int n = 0;
  for (const auto& r : scene.records()) {
    if (!r->body || !r->inWorld || !Visible(r->body.get(), mask)) continue;
    const btDbvtAabbMm& box = LeafBox(*r->body);
    if (!MayCross(box.Mins(), box.Maxs(), from, to, slack)) continue;
    only = r->body.get();
    if (++n == 2) break;
  }
  return n;
}

// A body whose broadphase box holds its shape with room to spare is met by
// Bullet's walk whenever a ray comes near enough its shape to hit it (a
// cast reports a hit within about a millimetre of the shape). Right after
// a body moved, its box lags its pose until the next step.
bool Settled(const btRigidBody& body) {
  constexpr btScalar kRoom = 0.01f;
  btVector3 lo, hi;
  body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
  const btDbvtAabbMm& box = LeafBox(body);
  const btVector3 room(kRoom, kRoom, kRoom);
  lo -= room;
  hi += room;
  const btVector3 &min = box.Mins(), &max = box.Maxs();
  return min.x() <= lo.x() && min.y() <= lo.y() && min.z() <= lo.z() && max.x() >= hi.x() && max.y() >= hi.y() &&
         max.z() >= hi.z();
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

bool PhysicsWorld::Raycast(const vec3& origin, const vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask) const {
  RayMemo::Key key;
  std::memset(&key, 0, sizeof key);  // compared bytewise: no stray padding
  key.origin = origin;
  key.direction = direction;
  key.maxDistance = maxDistance;
  key.mask = mask.value;
  const uint64_t epoch = scene_->QueryEpoch(mask.value) + SceneObject::LayerChanges();
  for (const RayMemo& m : rays_)
    if (m.valid && m.epoch == epoch && std::memcmp(&m.key, &key, sizeof key) == 0) {
      // What the cast wrote into `hit`, written again.
      if (m.hit) hit = m.result;
      else if (m.clearedCollider) hit.collider = nullptr;
      return m.hit;
    }
  RayMemo& m = rays_[nextRay_];
  nextRay_ = (nextRay_ + 1) % static_cast<int>(std::size(rays_));
  m.key = key;
  m.epoch = epoch;
  m.result = RaycastHit{};
  const CastResult r = Cast(origin, direction, m.result, maxDistance, mask);
  m.hit = r == CastResult::Hit;
  m.clearedCollider = r == CastResult::NoCollider;
  m.valid = true;
  if (m.hit) hit = m.result;
  else if (m.clearedCollider) hit.collider = nullptr;
  return m.hit;
}

PhysicsWorld::CastResult PhysicsWorld::Cast(const vec3& origin, const vec3& direction, RaycastHit& hit,
                                            float maxDistance, LayerMask mask) const {
  const float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance > 0)) return CastResult::Miss;
  const float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
  const vec3 dir = direction / len;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * reach);
  ClosestRay cb(from, to, mask);
  // Far and long rays keep Bullet's walk: float rounding there outgrows
  // any slack worth having.
  const float extent = std::max({std::abs(origin.x), std::abs(origin.y), std::abs(origin.z)}) + reach;
  const btRigidBody* only = nullptr;
  const int near = directRays_ && extent < 1e4f ? InReach(*scene_, from, to, 1e-3 + 1e-5 * extent, mask, only) : 2;
  if (near == 0) return CastResult::Miss;
  if (near == 1 && extent < 1e3f && Settled(*only)) {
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

bool PhysicsWorld::Raycast(const vec3& origin, const vec3& direction, float maxDistance, LayerMask mask) const {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, mask);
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
  // Bullet tests the bodies whose broadphase box meets the capsule's box:
  // with no visible one among them, nothing overlaps (the same test, so
  // the same answer, without the walk).
  btVector3 lo, hi;
  shape.getAabb(pose, lo, hi);
  bool near = false;
  for (const auto& r : scene_->records()) {
    if (!r->body || !r->inWorld || !Visible(r->body.get(), mask)) continue;
    const btDbvtAabbMm& box = LeafBox(*r->body);
    const btVector3 &min = box.Mins(), &max = box.Maxs();
    if (min.x() <= hi.x() && max.x() >= lo.x() && min.y() <= hi.y() && max.y() >= lo.y() && min.z() <= hi.z() &&
        max.z() >= lo.z()) {
      near = true;
      break;
    }
  }
  if (!near) return 0;
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  Overlaps cb(&probe, *scene_, results, capacity, mask);
  scene_->world().contactTest(&probe, cb);
  return cb.count;
}

}  // namespace engine
