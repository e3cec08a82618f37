#include "bench/match/BareMirror.h"

#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace match_bench {

namespace {
btVector3 Bt(const vec3& v) { return btVector3(v.x, v.y, v.z); }
btTransform Bt(const vec3& p, const quat& q) { return btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(p)); }

// The engine's sleep thresholds (Bullet's own put resting props to sleep
// far sooner, which would flatter the bare side).
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

using Record = BareMirror::Record;

const Record* RecordOf(const btCollisionObject* o) { return static_cast<const Record*>(o->getUserPointer()); }

// Bullet combines contact materials through process-wide hooks; while the
// mirror steps, its own hooks combine the mirrored materials as the engine
// combines them.
const PhysicsMaterial& MaterialOf(const btCollisionObject* o) {
  static const PhysicsMaterial none;
  const Record* r = RecordOf(o);
  return r ? r->material : none;
}

btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return PhysicsMaterial::Bounce(MaterialOf(a), MaterialOf(b));
}

btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return PhysicsMaterial::Friction(MaterialOf(a), MaterialOf(b));
}

// The pairs the engine lets Bullet look at: none within one object; a
// trigger with anything on an object with a Rigidbody (or any, if it has
// one); otherwise only pairs with a dynamic body. (The engine also sets
// aside a thrown ball and its thrower for a few frames; that is not seen
// from outside it.)
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const Record* a = RecordOf(o0);
    const Record* b = RecordOf(o1);
    if (!a || !b) return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0;
    if (a == b) return false;
    if (o0 != a->body.get() || o1 != b->body.get()) return a->rigidbody || b->rigidbody;
    return a->dynamic || b->dynamic;
  }
};

float MaxComponent(const vec3& v) { return std::max({v.x, v.y, v.z}); }

// As the engine builds each collider's shape.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, const vec3& scale) {
  switch (s.kind) {
    case ColliderShape::Kind::Sphere: return std::make_unique<btSphereShape>(s.radius * MaxComponent(scale));
    case ColliderShape::Kind::Capsule: {
      const int a = static_cast<int>(s.axis);
      const float r = s.radius * std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
      const float h = std::max(0.f, s.height * scale[a] - 2 * r);
      if (a == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
    case ColliderShape::Kind::Box: {
      const vec3 half = s.size * scale * 0.5f;
      auto box = std::make_unique<btBoxShape>(Bt(half));
      const float thinnest = std::min({half.x, half.y, half.z});
      if (thinnest < 2 * box->getMargin()) box->setMargin(thinnest * 0.5f);
      return box;
    }
  }
  return std::make_unique<btSphereShape>(0.f);
}

void Put(std::vector<uint32_t>& sig, float f) { sig.push_back(std::bit_cast<uint32_t>(f)); }
void Put(std::vector<uint32_t>& sig, const vec3& v) {
  Put(sig, v.x);
  Put(sig, v.y);
  Put(sig, v.z);
}

// What an object's Bullet objects are built from; a change rebuilds them,
// as the engine rebuilds its own.
void Signature(const SceneObject& o, const Rigidbody* rb, const std::vector<Collider*>& colliders,
               std::vector<uint32_t>& sig) {
  sig.clear();
  Put(sig, glm::abs(o.transform().lossyScale()));
  sig.push_back(rb ? (rb->isKinematic() ? 2u : 1u) : 0u);
  if (rb) {
    Put(sig, rb->mass());
    Put(sig, rb->drag());
    Put(sig, rb->angularDrag());
    sig.push_back(rb->constraints());
  }
  for (const Collider* c : colliders) {
    const ColliderShape s = c->Shape();
    const PhysicsMaterial& m = c->material();
    sig.insert(sig.end(), {c->id(), c->isTrigger() ? 1u : 0u, static_cast<uint32_t>(s.kind),
                           static_cast<uint32_t>(s.axis), static_cast<uint32_t>(m.bounceCombine),
                           static_cast<uint32_t>(m.frictionCombine)});
    Put(sig, s.radius);
    Put(sig, s.height);
    Put(sig, s.size);
    Put(sig, c->center());
    Put(sig, m.bounciness);
    Put(sig, m.friction);
  }
}

bool Near(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
         std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1) < 1e-6f;
}

struct Found {
  const SceneObject* object;
  Rigidbody* rb = nullptr;
  std::vector<Collider*> colliders;
};

// The objects taking part in the court's physics (enabled components on
// active objects, as the engine takes them), in the world's order of
// components.
std::vector<Found> Gather(const World& world) {
  const PhysicsWorld* physics = world.GetService<PhysicsWorld>();
  // Bodies on the layer kept apart live in a Bullet world of their own that
  // the court never sees (and headless, nobody steps).
  const int apart = physics ? physics->layerApart() : -1;
  std::vector<Found> found;
  auto take = [&](Component& c) -> Found* {
    const SceneObject& o = c.gameObject();
    if (apart >= 0 && o.layer() == apart) return nullptr;
    // A court holds a few dozen objects at most.
    auto it = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.object == &o; });
    if (it != found.end()) return &*it;
    return &found.emplace_back(Found{&o});
  };
  for (Collider* c : world.Enabled<Collider>())
    if (Found* f = take(*c)) f->colliders.push_back(c);
  for (Rigidbody* rb : world.Enabled<Rigidbody>())
    if (Found* f = take(*rb)) f->rb = rb;
  return found;
}
}  // namespace

BareMirror::BareMirror() : filter_(std::make_unique<PairFilter>()) {
  world_.getPairCache()->setOverlapFilterCallback(filter_.get());
  world_.getDispatchInfo().m_deterministicOverlappingPairs = true;
  world_.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
}

BareMirror::~BareMirror() {
  for (auto& r : records_) TakeOut(*r);
}

void BareMirror::TakeOut(Record& r) {
  if (r.body) world_.removeRigidBody(r.body.get());
  for (Trigger& t : r.triggers) world_.removeCollisionObject(t.object.get());
  r.triggers.clear();
  r.body.reset();
  r.wrapper.reset();
  r.shapes.clear();
}

void BareMirror::Build(Record& r, const std::vector<Collider*>& colliders) {
  TakeOut(r);
  const Rigidbody* rb = r.rigidbody;
  const vec3 scale = glm::abs(r.object->transform().lossyScale());
  std::vector<const Collider*> solids;
  for (const Collider* c : colliders) {
    if (!c->isTrigger()) {
      solids.push_back(c);
      continue;
    }
    Trigger t;
    t.shape = MakeShape(c->Shape(), scale);
    t.local = btTransform(btQuaternion::getIdentity(), Bt(c->center() * scale));
    t.object = std::make_unique<btCollisionObject>();
    t.object->setCollisionShape(t.shape.get());
    t.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
    t.object->setUserPointer(&r);
    t.object->forceActivationState(DISABLE_DEACTIVATION);
    r.triggers.push_back(std::move(t));
  }
  r.kinematic = rb && rb->isKinematic();
  r.dynamic = rb && !r.kinematic;
  r.ball = false;
  r.material = solids.empty() ? PhysicsMaterial() : solids[0]->material();
  if (rb || !solids.empty()) {
    // The one collider's own shape, or a compound of all (also for one
    // collider off its object's centre), or nothing that collides.
    for (const Collider* c : solids) r.shapes.push_back(MakeShape(c->Shape(), scale));
    btCollisionShape* shape = nullptr;
    if (solids.size() == 1 && solids[0]->center() == vec3(0.f)) {
      shape = r.shapes[0].get();
    } else if (solids.empty()) {
      r.wrapper = std::make_unique<btEmptyShape>();
      shape = r.wrapper.get();
    } else {
      auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(solids.size()));
      for (size_t i = 0; i < solids.size(); ++i)
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), Bt(solids[i]->center() * scale)),
                                r.shapes[i].get());
      shape = compound.get();
      r.wrapper = std::move(compound);
    }
    const float mass = r.dynamic ? rb->mass() : 0.f;
    btVector3 inertia(0, 0, 0);
    if (r.dynamic) {
      if (solids.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
      else shape->calculateLocalInertia(mass, inertia);
    }
    r.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
    btRigidBody& body = *r.body;
    body.setUserPointer(&r);
    if (!r.dynamic) {
      body.setCollisionFlags(body.getCollisionFlags() | (r.kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                                     : btCollisionObject::CF_STATIC_OBJECT));
      body.forceActivationState(r.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    }
    const auto damping = [](float drag) { return drag <= 0 ? 0.f : 1.f - std::exp(-drag); };
    body.setDamping(rb ? damping(rb->drag()) : 0.f, rb ? damping(rb->angularDrag()) : 0.f);
    const uint32_t lock = rb ? rb->constraints() : 0u;
    body.setLinearFactor(btVector3(lock & kFreezePositionX ? 0 : 1, lock & kFreezePositionY ? 0 : 1,
                                   lock & kFreezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(lock & kFreezeRotationX ? 0 : 1, lock & kFreezeRotationY ? 0 : 1,
                                    lock & kFreezeRotationZ ? 0 : 1));
    body.setSleepingThresholds(kSleepLinear, kSleepAngular);
    body.setRestitution(r.material.bounciness);
    body.setFriction(r.material.friction);
    // A ball: continuous collision and a bounce independent of the step.
    const float radius = solids.size() == 1 && solids[0]->Shape().kind == ColliderShape::Kind::Sphere
                             ? static_cast<btSphereShape*>(shape)->getRadius()
                             : 0.f;
    const bool ball = r.ball = r.dynamic && radius > 0;
    body.setCcdMotionThreshold(ball ? 0.5f * radius : 0.f);
    body.setCcdSweptSphereRadius(ball ? 0.9f * radius : 0.f);
    body.setContactProcessingThreshold(ball ? 0.f : BT_LARGE_FLOAT);
    world_.addRigidBody(&body, 1 << (r.object->layer() & 31), -1);
  }
  for (Trigger& t : r.triggers) world_.addCollisionObject(t.object.get(), 1 << (r.object->layer() & 31), -1);
}

void BareMirror::Sync(const World& world) {
  if (const PhysicsWorld* physics = world.GetService<PhysicsWorld>()) {
    const btVector3 g = Bt(physics->gravity());
    if (g != world_.getGravity()) world_.setGravity(g);
  }
  for (auto& r : records_) r->seen = false;
  std::vector<std::unique_ptr<Record>> order;
  for (Found& f : Gather(world)) {
    auto it = byObject_.find(f.object);
    Record* r = nullptr;
    std::unique_ptr<Record> owned;
    if (it != byObject_.end() && !it->second->seen) {
      r = it->second;
      auto at = std::find_if(records_.begin(), records_.end(), [&](auto& p) { return p.get() == r; });
      owned = std::move(*at);
    } else {
      owned = std::make_unique<Record>();
      r = owned.get();
      r->object = f.object;
    }
    r->seen = true;
    r->rigidbody = f.rb;
    Signature(*f.object, f.rb, f.colliders, signature_);
    if (signature_ != r->signature) {
      r->signature = signature_;
      Build(*r, f.colliders);
    }

    // Poses, velocities and sleep as the game's next step starts from them.
    const Transform& t = f.object->transform();
    const btTransform placed = Bt(t.position(), t.rotation());
    btTransform pose = placed;
    bool teleported = false;
    if (r->body) {
      btRigidBody& body = *r->body;
      if (f.rb) {
        // The body's own pose, unless game code wrote the transform since
        // (the engine hands that over before the step, a teleport).
        const btTransform held = Bt(f.rb->position(), f.rb->rotation());
        if (Near(held, placed)) pose = held;
        else teleported = true;
      }
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
      r->start = r->end = pose;
      r->linear = r->angular = btVector3(0, 0, 0);
      if (r->dynamic) {
        const bool gravity = f.rb->useGravity();
        const int flags = body.getFlags();
        body.setFlags(gravity ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(gravity ? world_.getGravity() : btVector3(0, 0, 0));
        body.setLinearVelocity(Bt(f.rb->velocity()));
        body.setAngularVelocity(Bt(f.rb->angularVelocity()));
        body.setInterpolationLinearVelocity(body.getLinearVelocity());
        body.setInterpolationAngularVelocity(body.getAngularVelocity());
        const bool asleep = f.rb->IsSleeping() && !teleported;
        if (asleep && body.getActivationState() != ISLAND_SLEEPING) {
          body.forceActivationState(ISLAND_SLEEPING);
        } else if (!asleep && body.getActivationState() == ISLAND_SLEEPING) {
          body.forceActivationState(ACTIVE_TAG);
          body.setDeactivationTime(0);
        }
      }
    }
    // The engine moves a trigger with its body after a step, and with the
    // transform when game code writes it.
    for (Trigger& tr : r->triggers) tr.object->setWorldTransform((r->dynamic ? pose : placed) * tr.local);
    order.push_back(std::move(owned));
    byObject_[f.object] = r;
  }
  // Objects gone from the court since the last frame.
  for (auto& r : records_) {
    if (!r) continue;
    TakeOut(*r);
    if (auto it = byObject_.find(r->object); it != byObject_.end() && it->second == r.get()) byObject_.erase(it);
  }
  records_ = std::move(order);
}

void BareMirror::Follow(const World& world, long steps, double dt) {
  steps_ = steps;
  dt_ = dt;
  if (steps <= 0) return;
  // Only bodies still in the world are read (the frame may have destroyed some).
  const auto bodies = world.Enabled<Rigidbody>();
  const auto live = [&](const Rigidbody* rb) {
    for (const Rigidbody* b : bodies)
      if (b == rb) return true;
    return false;
  };
  const btScalar span = static_cast<btScalar>(steps * dt);
  for (auto& r : records_) {
    if (!r->body || !live(r->rigidbody) || &r->rigidbody->gameObject() != r->object) continue;
    const Rigidbody& rb = *r->rigidbody;
    const btTransform end = Bt(rb.position(), rb.rotation());
    const btVector3 linear = Bt(rb.velocity()), angular = Bt(rb.angularVelocity());
    if (r->dynamic) {
      // A physics move places a dynamic body before the step: seen from
      // outside only as a pose the step cannot have reached from where the
      // frame began. Bullet moves a body by its velocity after the solver,
      // so where it stood before the step is its pose now less that. (Not
      // for balls: a swept ball stops at what it meets.)
      if (r->ball || rb.isKinematic()) continue;
      btTransform before;
      btTransformUtil::integrateTransform(end, -linear, -angular, span, before);
      if ((before.getOrigin() - r->start.getOrigin()).length() > 0.01f ||
          std::abs(before.getRotation().dot(r->start.getRotation())) < 0.99995f) {
        r->body->setWorldTransform(before);
        r->body->setInterpolationWorldTransform(before);
        if (r->body->getActivationState() == ISLAND_SLEEPING) r->body->forceActivationState(ACTIVE_TAG);
        r->body->setDeactivationTime(0);
      }
      continue;
    }
    if (!r->kinematic) continue;
    // Where the game's step left it, at the speed Bullet worked out for the
    // step (the engine spreads a move evenly over the frame's steps).
    // (A body let go after the step stays where the frame found it.)
    if (!rb.isKinematic()) continue;
    r->end = end;
    r->linear = linear;
    r->angular = angular;
    btTransformUtil::integrateTransform(r->end, -r->linear, -r->angular, span, r->start);
  }
}

void BareMirror::PoseKinematic(long i) {
  for (auto& r : records_) {
    if (!r->kinematic || !r->body) continue;
    btTransform at;
    btTransformUtil::integrateTransform(r->end, -r->linear, -r->angular, static_cast<btScalar>((steps_ - 1 - i) * dt_),
                                        at);
    if (i == 0) r->body->setInterpolationWorldTransform(r->start);
    r->body->setWorldTransform(at);
  }
}

void BareMirror::Step(double dt) {
  const auto restitution = gCalculateCombinedRestitutionCallback;
  const auto friction = gCalculateCombinedFrictionCallback;
  gCalculateCombinedRestitutionCallback = &CombineRestitution;
  gCalculateCombinedFrictionCallback = &CombineFriction;
  world_.stepSimulation(static_cast<btScalar>(dt), 0);
  gCalculateCombinedRestitutionCallback = restitution;
  gCalculateCombinedFrictionCallback = friction;
}

}  // namespace match_bench
