#include "bench/match/BareMirror.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace match_bench {

namespace {
btVector3 Bt(const vec3& v) { return btVector3(v.x, v.y, v.z); }

// The engine's sleep thresholds (Bullet's own put resting props to sleep
// far sooner, which would flatter the bare side).
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

// Bullet combines contact materials through process-wide hooks; while the
// mirror steps, its own hooks combine the mirrored materials as the engine
// combines them.
const std::vector<PhysicsMaterial>* gMaterials = nullptr;

const PhysicsMaterial& MaterialOf(const btCollisionObject* o) {
  static const PhysicsMaterial none;
  const int i = o->getUserIndex();
  return gMaterials && i >= 0 && i < static_cast<int>(gMaterials->size()) ? (*gMaterials)[size_t(i)] : none;
}

btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return PhysicsMaterial::Bounce(MaterialOf(a), MaterialOf(b));
}

btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return PhysicsMaterial::Friction(MaterialOf(a), MaterialOf(b));
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, const vec3& scale) {
  const vec3 k = glm::abs(scale);
  switch (s.kind) {
    case ColliderShape::Kind::Box: return std::make_unique<btBoxShape>(Bt(s.size * k * 0.5f));
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(s.radius * std::max({k.x, k.y, k.z}));
    case ColliderShape::Kind::Capsule: {
      const int axis = static_cast<int>(s.axis);
      const float r = s.radius * std::max(k[(axis + 1) % 3], k[(axis + 2) % 3]);
      const float h = std::max(0.f, s.height * k[axis] - 2 * r);
      if (s.axis == ColliderAxis::X) return std::make_unique<btCapsuleShapeX>(r, h);
      if (s.axis == ColliderAxis::Z) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
  }
  return nullptr;
}
}  // namespace

BareMirror::BareMirror(const World& world) {
  const PhysicsWorld* physics = world.GetService<PhysicsWorld>();
  if (physics) world_.setGravity(Bt(physics->gravity()));
  // Bodies on a layer kept apart live in a Bullet world of their own that
  // the court never sees (and headless, nobody steps): they are no part of
  // the court's step.
  const int apart = physics ? physics->layerApart() : -1;
  world_.getDispatchInfo().m_deterministicOverlappingPairs = true;
  world_.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
  for (Component* c : world.Components()) {
    auto* col = dynamic_cast<Collider*>(c);
    if (!col || !col->isActiveAndEnabled()) continue;
    if (apart >= 0 && col->gameObject().layer() == apart) continue;
    const Transform& t = col->transform();
    shapes_.push_back(MakeShape(col->Shape(), t.lossyScale()));
    btCollisionShape* shape = shapes_.back().get();
    const quat q = t.rotation();
    const btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), Bt(t.TransformPoint(col->center())));
    Rigidbody* rb = col->attachedRigidbody();
    const int material = static_cast<int>(materials_.size());
    materials_.push_back(col->material());
    if (col->isTrigger() || !rb) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape);
      o->setWorldTransform(pose);
      int flags = btCollisionObject::CF_STATIC_OBJECT;
      if (col->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      o->setCollisionFlags(flags);
      o->setRestitution(col->material().bounciness);
      o->setFriction(col->material().friction);
      o->setUserIndex(material);
      world_.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      objects_.push_back(std::move(o));
      continue;
    }
    const float mass = rb->mass();
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
    body->setWorldTransform(pose);
    body->setRestitution(col->material().bounciness);
    body->setFriction(col->material().friction);
    body->setUserIndex(material);
    body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    body->setDamping(1 - std::exp(-rb->drag()), 1 - std::exp(-rb->angularDrag()));
    const auto locks = rb->constraints();
    body->setLinearFactor(btVector3(locks & kFreezePositionX ? 0 : 1, locks & kFreezePositionY ? 0 : 1,
                                    locks & kFreezePositionZ ? 0 : 1));
    body->setAngularFactor(btVector3(locks & kFreezeRotationX ? 0 : 1, locks & kFreezeRotationY ? 0 : 1,
                                     locks & kFreezeRotationZ ? 0 : 1));
    if (col->Shape().kind == ColliderShape::Kind::Sphere) {
      const float r = static_cast<btSphereShape*>(shape)->getRadius();
      body->setCcdMotionThreshold(0.5f * r);
      body->setCcdSweptSphereRadius(0.9f * r);
      body->setContactProcessingThreshold(0);
    }
    if (rb->isKinematic()) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setMassProps(0, btVector3(0, 0, 0));
      body->forceActivationState(DISABLE_DEACTIVATION);
    }
    world_.addRigidBody(body.get());
    if (!rb->isKinematic()) body->setGravity(rb->useGravity() ? world_.getGravity() : btVector3(0, 0, 0));
    body->setLinearVelocity(Bt(rb->velocity()));
    objects_.push_back(std::move(body));
  }
}

void BareMirror::Step(double dt) {
  const auto restitution = gCalculateCombinedRestitutionCallback;
  const auto friction = gCalculateCombinedFrictionCallback;
  gMaterials = &materials_;
  gCalculateCombinedRestitutionCallback = &CombineRestitution;
  gCalculateCombinedFrictionCallback = &CombineFriction;
  world_.stepSimulation(static_cast<btScalar>(dt), 0);
  gCalculateCombinedRestitutionCallback = restitution;
  gCalculateCombinedFrictionCallback = friction;
  gMaterials = nullptr;
}

BareMirror::~BareMirror() {
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) world_.removeCollisionObject(it->get());
}

}  // namespace match_bench
