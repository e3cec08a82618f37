#include "engine/physics/bullet/BulletScene.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/ShapeFactory.h"

namespace engine::physics_detail {

namespace {

// Below these speeds for two seconds a body falls asleep (Bullet's defaults
// of 0.8 and 1.0 stop a rolling ball far too early).
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

// Each of our objects holds its record's material: the bounce and
// friction where Bullet keeps them, the combine modes in the user index
// (the same cache line as the user pointer). A contact point then reads
// nothing outside the two objects.
void HoldMaterial(btCollisionObject& o, const PhysicsMaterial& m) {
  o.setRestitution(m.bounciness);
  o.setFriction(m.friction);
  o.setUserIndex3(static_cast<int>(m.bounceCombine) | static_cast<int>(m.frictionCombine) << 8);
}

PhysicsMaterial MaterialOf(const btCollisionObject* o) {
  if (!o->getUserPointer()) return PhysicsMaterial();
  const int modes = o->getUserIndex3();
  return PhysicsMaterial{o->getRestitution(), o->getFriction(), static_cast<PhysicsCombine>(modes & 0xff),
                         static_cast<PhysicsCombine>(modes >> 8 & 0xff)};
}

btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return PhysicsMaterial::Bounce(MaterialOf(a), MaterialOf(b));
}

btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return PhysicsMaterial::Friction(MaterialOf(a), MaterialOf(b));
}

// Which pairs Bullet looks at: see PhysicsWorld.h.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!o0->getUserPointer() || !o1->getUserPointer())
      return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0;
    return scene->WantsPair(*o0, *o1);
  }
  const BulletScene* scene = nullptr;
};

int LayerOf(const BodyRecord& r) { return r.object->layer() & 31; }

// What the pair filter asks of an object's record, in the object's user
// index (beside its user pointer, so the filter reads no record): the
// layer (refreshed when any object changes layers), then these.
constexpr int kLayerBits = 31;
constexpr int kTriggerBit = 1 << 5;
constexpr int kRigidbodyBit = 1 << 6;  // the record has a Rigidbody
constexpr int kDynamicBit = 1 << 7;

// Also the record's order, which tells records apart without reading them.
void HoldFilterBits(btCollisionObject& o, const BodyRecord& r, bool trigger) {
  o.setUserIndex(LayerOf(r) | (trigger ? kTriggerBit : 0) | (r.rigidbody ? kRigidbodyBit : 0) |
                 (r.dynamic ? kDynamicBit : 0));
  o.setUserIndex2(static_cast<int>(r.order));
}

float DragToDamping(float drag) { return drag <= 0 ? 0.f : 1.f - std::exp(-drag); }

btVector3 FreeAxes(uint32_t constraints, uint32_t x, uint32_t y, uint32_t z) {
  return btVector3(constraints & x ? 0.f : 1.f, constraints & y ? 0.f : 1.f, constraints & z ? 0.f : 1.f);
}

}  // namespace

BulletScene::BulletScene()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      filter_(std::make_unique<PairFilter>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get())),
      joints_(*world_) {
  world_->setGravity(btVector3(0, -9.81f, 0));
  static_cast<PairFilter*>(filter_.get())->scene = this;
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
  // Push every penetration out without adding speed: otherwise a ball at
  // the 0.001 step gets its dent back as extra bounce (about +20 %).
  world_->getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
  // Process-wide hooks of Bullet; every scene sets the same ones.
  gCalculateCombinedRestitutionCallback = &CombineRestitution;
  gCalculateCombinedFrictionCallback = &CombineFriction;
}

BulletScene::~BulletScene() {
  // Bullet's world must not outlive what it points at, nor see it deleted first.
  joints_.Clear();
  for (auto& r : records_) TakeOut(*r);
}

BodyRecord* BulletScene::RecordOf(const SceneObject& o) const {
  auto it = byObject_.find(&o);
  return it == byObject_.end() ? nullptr : it->second;
}

BodyRecord& BulletScene::RecordFor(SceneObject& o) {
  if (BodyRecord* r = RecordOf(o)) return *r;
  auto r = std::make_unique<BodyRecord>();
  r->object = &o;
  r->order = nextOrder_++;
  r->proxy.record = r.get();
  BodyRecord& ref = *r;
  records_.push_back(std::move(r));
  byObject_[&o] = &ref;
  writeOrderDirty_ = true;
  return ref;
}

void BulletScene::Attach(Rigidbody& rb) {
  BodyRecord& r = RecordFor(rb.gameObject());
  r.rigidbody = &rb;
  rb.record_ = &r;
  Rebuild(r, true);
  if (r.dynamic) {
    // The velocity it had while out of the world (a scene value, or from before).
    r.body->setLinearVelocity(ToBt(rb.velocity_));
    r.body->setAngularVelocity(ToBt(rb.angularVelocity_));
    r.NoteVelocity();
  }
  joints_.ConnectWaiting();
}

void BulletScene::Detach(Rigidbody& rb) {
  BodyRecord* r = rb.record_;
  if (!r) return;
  if (r->body && r->dynamic) {
    rb.velocity_ = ToVec(r->body->getLinearVelocity());
    rb.angularVelocity_ = ToVec(r->body->getAngularVelocity());
  }
  joints_.Disconnect(*r);
  r->rigidbody = nullptr;
  rb.record_ = nullptr;
  Rebuild(*r, true);
  DropIfEmpty(*r);
}

void BulletScene::Attach(Collider& c) {
  if (c.id_ == 0) {
    c.id_ = static_cast<uint32_t>(byId_.size());
    byId_.push_back(nullptr);
  }
  byId_[c.id_] = &c;
  BodyRecord& r = RecordFor(c.gameObject());
  r.colliders.push_back(&c);
  Rebuild(r);
}

void BulletScene::Detach(Collider& c) {
  BodyRecord* r = RecordOf(c.gameObject());
  if (!r) return;
  contacts_.Forget(c, *this);
  std::erase(r->colliders, &c);
  byId_[c.id_] = nullptr;
  Rebuild(*r);
  DropIfEmpty(*r);
}

void BulletScene::TakeOut(BodyRecord& r) {
  Touched(r);
  queryBodiesDirty_ = true;
  if (r.body && r.inWorld) world_->removeRigidBody(r.body.get());
  r.inWorld = false;
  for (auto& t : r.triggers) world_->removeCollisionObject(t->object.get());
  r.triggers.clear();
}

void BulletScene::Rebuild(BodyRecord& r, bool keepShapes) {
  const Transform& t = r.object->transform();
  const bool hadBody = r.body && r.inWorld;
  const btTransform pose = hadBody ? r.body->getWorldTransform() : ToBt(t.position(), t.rotation());
  vec3 v(0.f), w(0.f);
  if (hadBody && r.dynamic) {
    v = ToVec(r.body->getLinearVelocity());
    w = ToVec(r.body->getAngularVelocity());
  }
  TakeOut(r);

  std::vector<Collider*> triggers, solids;
  for (Collider* c : r.colliders) (c->isTrigger() ? triggers : solids).push_back(c);
  const vec3 scale = glm::abs(t.lossyScale());
  keepShapes = keepShapes && r.body && solids == r.solids && scale == r.bakedScale;
  r.solids = std::move(solids);
  r.bakedScale = scale;
  if (r.rigidbody || !r.solids.empty()) {
    BuildBody(r, pose, v, w, keepShapes);
  } else if (r.body) {
    r.body.reset();
    r.wrapper.reset();
    r.solidShapes.clear();
    r.dynamic = r.kinematic = r.ball = false;
  }
  CollisionProxy& q = r.proxy;
  q.first = r.solids.empty() ? nullptr : r.solids[0];
  q.firstId = q.first ? q.first->id() : 0;
  q.parts = static_cast<uint32_t>(r.solids.size());
  q.compound = r.compound;
  q.ball = r.ball;
  BuildTriggers(r, triggers);
  // Only dynamic bodies note a velocity before each step (kinematic ones
  // after it); the rest report none.
  if (!r.dynamic) r.preVelocity = vec3(0.f);
  r.NoteVelocity();
  if (!hadBody) r.stamp.Record(t);
  writeOrderDirty_ = true;
  // Its transform may be one no mark covers yet.
  seenWrites_ = kUnseen;
  remarkDue_ = true;
  Touched(r);
}

void BulletScene::BuildBody(BodyRecord& r, const btTransform& pose, const vec3& v, const vec3& w, bool keepShapes) {
  Rigidbody* rb = r.rigidbody;
  r.kinematic = rb && rb->isKinematic();
  r.dynamic = rb && !r.kinematic;

  // Shapes: the one collider's own, or a compound of all (also for a
  // centred offset), or nothing that collides.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::unique_ptr<btCollisionShape> wrapper;
  btCollisionShape* shape = nullptr;
  if (keepShapes) {
    // Bullet keeps nothing of a body's own in its shapes.
    shape = r.wrapper ? r.wrapper.get() : r.solidShapes[0].get();
  } else {
    for (Collider* c : r.solids) shapes.push_back(MakeShape(c->Shape(), r.bakedScale));
    r.compound = false;
    if (r.solids.size() == 1 && r.solids[0]->center() == vec3(0.f)) {
      shape = shapes[0].get();
    } else if (r.solids.empty()) {
      wrapper = std::make_unique<btEmptyShape>();
      shape = wrapper.get();
    } else {
      auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(r.solids.size()));
      for (size_t i = 0; i < r.solids.size(); ++i) {
        const btTransform local(btQuaternion::getIdentity(), ToBt(r.solids[i]->center() * r.bakedScale));
        compound->addChildShape(local, shapes[i].get());
      }
      shape = compound.get();
      wrapper = std::move(compound);
      r.compound = true;
    }
  }

  const float mass = rb ? rb->mass() : 0.f;
  btVector3 inertia(0, 0, 0);
  if (rb) {
    if (r.solids.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
    else shape->calculateLocalInertia(mass, inertia);
  }
  if (!r.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    r.body = std::make_unique<btRigidBody>(info);
    r.body->setUserPointer(&r.proxy);
  } else {
    r.body->setCollisionShape(shape);
  }
  if (!keepShapes) {
    // Old shapes go only now: the body no longer points at them.
    r.solidShapes = std::move(shapes);
    r.wrapper = std::move(wrapper);
  }

  btRigidBody& body = *r.body;
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  const btVector3 zero(0, 0, 0);
  if (r.dynamic) {
    body.setCollisionFlags(flags);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    body.setLinearVelocity(ToBt(v));
    body.setAngularVelocity(ToBt(w));
    body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  } else {
    body.setCollisionFlags(flags | (r.kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                 : btCollisionObject::CF_STATIC_OBJECT));
    body.setMassProps(0, zero);
    body.updateInertiaTensor();
    body.setLinearVelocity(zero);
    body.setAngularVelocity(zero);
    body.forceActivationState(r.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  }
  const bool gravity = !rb || rb->useGravity();
  body.setFlags(gravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setDamping(rb ? DragToDamping(rb->drag()) : 0.f, rb ? DragToDamping(rb->angularDrag()) : 0.f);
  const uint32_t lock = rb ? rb->constraints() : 0u;
  body.setLinearFactor(FreeAxes(lock, kFreezePositionX, kFreezePositionY, kFreezePositionZ));
  body.setAngularFactor(FreeAxes(lock, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ));
  body.setSleepingThresholds(kSleepLinear, kSleepAngular);

  r.material = r.solids.empty() ? PhysicsMaterial() : r.solids[0]->material();
  HoldMaterial(body, r.material);

  // A ball: continuous collision against thin walls, and a bounce that
  // does not depend on the step size.
  const float radius = r.solids.size() == 1 ? ScaledSphereRadius(r.solids[0]->Shape(), r.bakedScale) : 0.f;
  r.ball = r.dynamic && radius > 0;
  body.setCcdMotionThreshold(r.ball ? 0.5f * radius : 0.f);
  body.setCcdSweptSphereRadius(r.ball ? 0.9f * radius : 0.f);
  body.setContactProcessingThreshold(r.ball ? 0.f : BT_LARGE_FLOAT);

  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  body.setInterpolationLinearVelocity(body.getLinearVelocity());
  body.setInterpolationAngularVelocity(body.getAngularVelocity());
  HoldFilterBits(body, r, false);
  world_->addRigidBody(&body, 1 << r.object->layer(), -1);
  if (!gravity) body.setGravity(zero);  // addRigidBody gives every body the world's
  r.inWorld = true;
  queryBodiesDirty_ = true;
}

void BulletScene::BuildTriggers(BodyRecord& r, const std::vector<Collider*>& triggers) {
  const Transform& t = r.object->transform();
  const btTransform pose = ToBt(t.position(), t.rotation());
  for (Collider* c : triggers) {
    auto part = std::make_unique<TriggerPart>();
    part->collider = c;
    part->proxy = CollisionProxy{&r, c, c, c->id(), 1, false, r.ball};
    part->shape = MakeShape(c->Shape(), r.bakedScale);
    part->local = btTransform(btQuaternion::getIdentity(), ToBt(c->center() * r.bakedScale));
    part->object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *part->object;
    o.setCollisionShape(part->shape.get());
    o.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
    o.setUserPointer(&part->proxy);
    HoldMaterial(o, r.material);  // a trigger's points combine its record's material
    HoldFilterBits(o, r, true);
    o.setWorldTransform(pose * part->local);
    o.forceActivationState(DISABLE_DEACTIVATION);
    world_->addCollisionObject(&o, 1 << r.object->layer(), -1);
    r.triggers.push_back(std::move(part));
  }
}

void BulletScene::DropIfEmpty(BodyRecord& r) {
  if (r.rigidbody || !r.colliders.empty()) return;
  TakeOut(r);
  byObject_.erase(r.object);
  std::erase_if(movers_, [&](const Mover& m) { return m.record == &r; });
  std::erase(moves_, &r);
  std::erase(posed_, &r);
  std::erase_if(records_, [&](const auto& p) { return p.get() == &r; });
}

void BulletScene::QueueMove(BodyRecord& r) {
  if (r.moveQueued) return;
  r.moveQueued = true;
  moves_.push_back(&r);
}

void BulletScene::LookAtTransforms() {
  for (auto& rp : records_) {
    BodyRecord& r = *rp;
    const Transform& t = r.object->transform();
    const TransformStamp::Change change = r.stamp.Compare(t);
    if (change == TransformStamp::Change::None) continue;
    vec3 position, scale;
    quat rotation;
    t.WorldPose(position, rotation, scale);
    if (glm::abs(scale) != r.bakedScale) Rebuild(r);
    const btTransform pose = ToBt(position, rotation);
    if (r.body) {
      r.body->setWorldTransform(pose);
      // A kinematic body whose parent moved travels (and pushes); any
      // other write is a teleport.
      if (!(r.kinematic && change == TransformStamp::Change::Ancestors)) r.body->setInterpolationWorldTransform(pose);
      if (r.dynamic) r.body->activate(true);
    }
    for (auto& part : r.triggers) part->object->setWorldTransform(pose * part->local);
    Touched(r);
    const int depth = r.stamp.depth();
    if (r.stamp.Record(t)) remarkDue_ = true;
    if (r.stamp.depth() != depth) writeOrderDirty_ = true;
  }
  // Every stamp holds its live chain now, so marking reads no stale
  // transform. Marks of chains that are gone only cost looks: dropped
  // when a chain changed.
  if (remarkDue_ || Transform::mirrorGeneration() != markedGeneration_) {
    if (remarkDue_) Transform::NewMirrorGeneration();
    for (auto& rp : records_) rp->stamp.Mark();
    markedGeneration_ = Transform::mirrorGeneration();
    remarkDue_ = false;
  }
  seenWrites_ = Transform::mirroredWrites();
}

void BulletScene::ApplyMoves(int stepsLeft, double dt) {
  // Each move touches its own body only, so their order does not matter.
  size_t kept = 0;
  for (BodyRecord* rp : moves_) {
    BodyRecord& r = *rp;
    bool arrived = true;
    if (r.body && r.rigidbody) {
      btTransform target = r.body->getWorldTransform();
      const btVector3 from = target.getOrigin();
      if (r.hasMovePosition) {
        btVector3 to = ToBt(r.movePosition);
        // A kinematic body goes its way in equal parts over the frame's
        // steps, so each step's speed is the move's own.
        if (r.kinematic && stepsLeft > 1) {
          to = from + (to - from) / static_cast<btScalar>(stepsLeft);
          arrived = false;
        }
        target.setOrigin(to);
      }
      if (r.hasMoveRotation) target.setRotation(ToBt(r.moveRotation));
      r.body->setWorldTransform(target);
      if (!r.kinematic) {
        r.body->setInterpolationWorldTransform(target);
        r.body->activate(true);
      } else if (r.hasMovePosition && r.movePushSpeed >= 0 && dt > 0) {
        // Bullet gives a kinematic body the speed from its last pose to
        // this one: start it nearer, so it pushes at the mover's speed.
        const btVector3 d = target.getOrigin() - from;
        const btScalar most = static_cast<btScalar>(r.movePushSpeed * dt);
        if (d.length() > most) {
          btTransform seen = r.body->getInterpolationWorldTransform();
          seen.setOrigin(target.getOrigin() - d * (most / d.length()));
          r.body->setInterpolationWorldTransform(seen);
        }
      }
      r.writeBack = true;
      Touched(r);
    }
    if (arrived) r.hasMovePosition = false;
    r.hasMoveRotation = false;
    if (r.hasMovePosition) moves_[kept++] = &r;
    else r.moveQueued = false;
  }
  moves_.resize(kept);
}

void BulletScene::RefreshWriteOrder() {
  movers_.clear();
  for (auto& r : records_) {
    if (!r->body || !(r->dynamic || r->kinematic)) continue;
    // By depth, in creation order within one (a stable insertion: a few
    // bodies, mostly in order already).
    const int depth = r->stamp.depth();
    size_t at = movers_.size();
    while (at > 0 && movers_[at - 1].record->stamp.depth() > depth) --at;
    movers_.insert(movers_.begin() + static_cast<std::ptrdiff_t>(at), {r.get(), r->body.get(), LayerOf(*r), r->dynamic});
  }
  moverLayerChanges_ = SceneObject::LayerChanges();
  writeOrderDirty_ = false;
}

void BulletScene::AfterStep() {
  if (writeOrderDirty_) {
    RefreshWriteOrder();
  } else if (SceneObject::LayerChanges() != moverLayerChanges_) {
    for (Mover& m : movers_) m.layer = LayerOf(*m.record);
    moverLayerChanges_ = SceneObject::LayerChanges();
  }
  // Moving bodies were stepped, and the poses handed over since the last
  // step had their bounds brought up to date by it. (Records with no
  // body hold only triggers, which queries never see.)
  for (BodyRecord* r : posed_) {
    if (r->body && !r->dynamic && !r->kinematic) ++queryEpoch_[LayerOf(*r)];
    r->posedSinceStep = false;
  }
  posed_.clear();
  // These writes need no look before the next step, unless some chain
  // runs through a written transform (a held ball's hand).
  bool seen = Transform::mirroredWrites() == seenWrites_ && Transform::mirrorGeneration() == markedGeneration_;
  for (const Mover& m : movers_) {
    btRigidBody& body = *m.body;
    ++queryEpoch_[m.layer];
    BodyRecord* r = m.record;
    if (m.dynamic) {
      // The "before" of this step's contact reports, and of the next one's.
      r->preVelocity = r->startVelocity;
      r->startVelocity = ToVec(body.getLinearVelocity());
      r->writeBack = false;
      if (!body.isActive()) continue;
    } else {
      // Kinematic bodies travelled at the speed Bullet worked out for the step.
      r->preVelocity = ToVec(body.getLinearVelocity());
      const bool moved = r->writeBack;
      r->writeBack = false;
      if (!moved) continue;
    }
    const btTransform& pose = body.getWorldTransform();
    Transform& t = r->object->transform();
    if (t.mirroredAsAncestor()) seen = false;
    t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    if (r->stamp.Record(t)) {
      remarkDue_ = true;
      seen = false;
    }
    for (auto& part : r->triggers) part->object->setWorldTransform(pose * part->local);
  }
  if (seen) seenWrites_ = Transform::mirroredWrites();
}

}  // namespace engine::physics_detail

namespace engine::physics_detail {

void BulletScene::Touched(BodyRecord& r) {
  ++queryEpoch_[LayerOf(r)];
  if (r.posedSinceStep) return;
  r.posedSinceStep = true;
  posed_.push_back(&r);
}

const std::vector<BulletScene::QueryBody>& BulletScene::queryBodies() const {
  const uint64_t layers = SceneObject::LayerChanges();
  if (queryBodiesDirty_ || layers != queryLayerChanges_) {
    queryBodies_.clear();
    for (const auto& r : records_)
      if (r->body && r->inWorld && r->body->hasContactResponse())
        queryBodies_.push_back({1u << LayerOf(*r), r->body.get(),
                                static_cast<const btDbvtProxy*>(r->body->getBroadphaseHandle())});
    queryBodiesDirty_ = false;
    queryLayerChanges_ = layers;
  }
  return queryBodies_;
}

const std::vector<BulletScene::QueryBox>& BulletScene::RemakeQueryBoxes(uint32_t mask, uint64_t epoch) const {
  queryBoxes_.clear();
  for (const QueryBody& q : queryBodies())
    if (mask & q.layerBit) {
      const btDbvtAabbMm& box = q.handle->leaf->volume;
      queryBoxes_.push_back({{box.Mins(), box.Maxs()}, q.body});
    }
  boxesMask_ = mask;
  boxesEpoch_ = epoch;
  boxesKept_ = true;
  return queryBoxes_;
}

bool BulletScene::WantsPair(const btCollisionObject& o0, const btCollisionObject& o1) const {
  const CollisionProxy* a = ProxyOf(&o0);
  const CollisionProxy* b = ProxyOf(&o1);
  if (o0.getUserIndex2() == o1.getUserIndex2() && a->record == b->record) return false;
  if (SceneObject::LayerChanges() != filterLayerChanges_) {
    for (const auto& r : records_) {
      const int layer = LayerOf(*r);
      if (r->body) r->body->setUserIndex((r->body->getUserIndex() & ~kLayerBits) | layer);
      for (const auto& t : r->triggers) t->object->setUserIndex((t->object->getUserIndex() & ~kLayerBits) | layer);
    }
    filterLayerChanges_ = SceneObject::LayerChanges();
  }
  const int x = o0.getUserIndex(), y = o1.getUserIndex();
  if (!(layerCollides_[x & kLayerBits] & (1u << (y & kLayerBits)))) return false;
  if (!ignored_.empty() && !Collide(*a->record, *b->record)) return false;
  if ((x | y) & kTriggerBit) return (x | y) & kRigidbodyBit;
  return (x | y) & kDynamicBit;
}

bool BulletScene::Collide(const BodyRecord& a, const BodyRecord& b) const {
  if (!(layerCollides_[LayerOf(a)] & (1u << LayerOf(b)))) return false;
  if (ignored_.empty()) return true;
  const auto key = std::minmax(a.order, b.order);
  return std::find(ignored_.begin(), ignored_.end(), std::pair(key.first, key.second)) == ignored_.end();
}

void BulletScene::DropPairs(const BodyRecord& a, const BodyRecord& b) {
  if (!a.body || !b.body || !a.inWorld || !b.inWorld) return;
  btBroadphaseProxy* pa = a.body->getBroadphaseHandle();
  btBroadphaseProxy* pb = b.body->getBroadphaseHandle();
  if (pa && pb) world_->getPairCache()->removeOverlappingPair(pa, pb, dispatcher_.get());
}

void BulletScene::Ignore(BodyRecord& a, BodyRecord& b, bool ignore) {
  const auto m = std::minmax(a.order, b.order);
  const std::pair<uint64_t, uint64_t> key(m.first, m.second);
  const auto it = std::find(ignored_.begin(), ignored_.end(), key);
  if (!ignore) {
    if (it != ignored_.end()) ignored_.erase(it);
    return;
  }
  if (it == ignored_.end()) ignored_.push_back(key);
  DropPairs(a, b);
}

void BulletScene::SetLayerCollision(int a, int b, bool collide) {
  a &= 31;
  b &= 31;
  if (collide) {
    layerCollides_[a] |= 1u << b;
    layerCollides_[b] |= 1u << a;
  } else {
    layerCollides_[a] &= ~(1u << b);
    layerCollides_[b] &= ~(1u << a);
  }
  for (auto& x : records_)
    for (auto& y : records_)
      if (x->order < y->order && (LayerOf(*x) == a && LayerOf(*y) == b || LayerOf(*x) == b && LayerOf(*y) == a) &&
          !collide)
        DropPairs(*x, *y);
}

}  // namespace engine::physics_detail
