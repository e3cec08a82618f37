/*
 * Turns the planned court into Bullet objects and advances them 0.02 s at a time. The constructor
 * walks the plan in order and gives an entry its shape, then a trigger object or rigid body, then
 * a joint if it names a parent. bodies_ keeps the plan's indices, so joints and pushes find a body
 * by number. Step applies the pushes due at the current count before it moves the world.
 */
#include "bench/physics/BareCourt.h"

#include <cmath>

namespace court {

namespace {
btVector3 Bt(const vec3& v) { return btVector3(v.x, v.y, v.z); }

std::unique_ptr<btCollisionShape> MakeShape(const Body& b) {
  switch (b.shape) {
    // Bullet wants half extents: the 20 x 1 x 4 floor becomes 10, 0.5, 2.
    case Shape::Box: return std::make_unique<btBoxShape>(Bt(b.size * 0.5f));
    case Shape::Sphere: return std::make_unique<btSphereShape>(b.size.x);
    // Bullet's capsule height runs between the cap centres, so both radii come off: a 1.8 tall
    // capsule of radius 0.3 gets 1.2.
    case Shape::CapsuleX: return std::make_unique<btCapsuleShapeX>(b.size.x, b.size.y - 2 * b.size.x);
    case Shape::CapsuleY: return std::make_unique<btCapsuleShape>(b.size.x, b.size.y - 2 * b.size.x);
  }
  return nullptr;
}
}  // namespace

BareCourt::BareCourt(bool rigs) : plan_(Describe(rigs)) {
  world_.setGravity(btVector3(0, -9.81f, 0));
  world_.getDispatchInfo().m_deterministicOverlappingPairs = true;
  world_.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
  for (const Body& b : plan_) {
    shapes_.push_back(MakeShape(b));
    btCollisionShape* shape = shapes_.back().get();
    const btTransform pose(btQuaternion::getIdentity(), Bt(b.position));
    if (b.trigger) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape);
      o->setWorldTransform(pose);
      o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
      o->forceActivationState(DISABLE_DEACTIVATION);
      // The mask leaves out the static group, so the trigger forms no pairs with walls and
      // platforms.
      world_.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      objects_.push_back(std::move(o));
      // The null keeps later bodies at their plan index.
      bodies_.push_back(nullptr);
      continue;
    }
    btVector3 inertia(0, 0, 0);
    // Mass 0 keeps zero inertia, which makes the body static in Bullet.
    if (b.mass > 0) shape->calculateLocalInertia(b.mass, inertia);
    auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(b.mass, nullptr, shape, inertia));
    body->setWorldTransform(pose);
    body->setRestitution(b.bounciness);
    body->setFriction(0.6f);
    if (b.mass > 0) {
      // Bullet scales spin by (1 - damping)^dt, so this value gives a decay of exp(-0.05 * dt),
      // about 0.999 per 0.02 s step.
      body->setDamping(0, 1 - std::exp(-0.05f));
      body->setSleepingThresholds(0.1f, 0.1f);
      if (b.upright) body->setAngularFactor(btVector3(0, 0, 0));
      if (b.shape == Shape::Sphere) {
        body->setCcdMotionThreshold(0.5f * b.size.x);
        body->setCcdSweptSphereRadius(0.9f * b.size.x);
        body->setContactProcessingThreshold(0);
      }
    }
    world_.addRigidBody(body.get());
    bodies_.push_back(body.get());
    objects_.push_back(std::move(body));
    // A parent must stand earlier in the plan and have a rigid body, since its entry is
    // dereferenced here.
    if (b.connectedTo >= 0) {
      btRigidBody& a = *bodies_.back();
      btRigidBody& parent = *bodies_[b.connectedTo];
      const btTransform frameA(btQuaternion::getIdentity(), Bt(b.anchor));
      // The anchor is carried through world space into the parent's frame, so the joint starts
      // with no error. For the spine: 1.27 - 0.23 = 1.04 in the world, 0.12 above the hips' centre
      // at 0.92.
      const btTransform frameB = parent.getCenterOfMassTransform().inverse() * a.getCenterOfMassTransform() * frameA;
      auto j = std::make_unique<btGeneric6DofSpring2Constraint>(a, parent, frameA, frameB);
      j->setLinearLowerLimit(btVector3(0, 0, 0));
      j->setLinearUpperLimit(btVector3(0, 0, 0));
      // A lower limit above the upper one leaves an axis free in Bullet, so rotation is held by
      // the springs on axes 3 to 5 alone.
      j->setAngularLowerLimit(btVector3(1, 1, 1));
      j->setAngularUpperLimit(btVector3(-1, -1, -1));
      for (int i = 3; i < 6; ++i) {
        j->enableSpring(i, true);
        j->setStiffness(i, b.spring);
        j->setDamping(i, b.damper);
        j->setEquilibriumPoint(i, 0);
      }
      world_.addConstraint(j.get(), true);
      joints_.push_back(std::move(j));
    }
  }
}

BareCourt::~BareCourt() {
  // Members die in reverse order, bodies and joints before world_, so they are unhooked here while
  // the world's pointers to them are still valid.
  for (auto& j : joints_) world_.removeConstraint(j.get());
  for (auto& o : objects_) world_.removeCollisionObject(o.get());
}

void BareCourt::Step() {
  for (const Push& p : PushesAt(plan_, step_)) {
    btRigidBody& b = *bodies_[p.body];
    // A sleeping body would not move on a new velocity or impulse, so it is woken first.
    b.activate(true);
    if (plan_[p.body].bounciness > 0) b.setLinearVelocity(Bt(p.velocity));
    else b.applyCentralImpulse(Bt(p.impulse));
  }
  // With 0 substeps Bullet advances by exactly the time given, with no accumulator or
  // interpolation.
  world_.stepSimulation(0.02f, 0);
  ++step_;
}

}  // namespace court
