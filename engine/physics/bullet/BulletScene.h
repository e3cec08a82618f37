#pragma once
// The Bullet world behind a PhysicsWorld and the records of the scene
// objects in it. Components join and leave through Attach/Detach; a change
// to one rebuilds its object's Bullet objects at once (taken out, remade,
// put back), keeping the body's pose and, while it stays dynamic, its
// velocity.
#include <bit>
#include <memory>
#include <unordered_map>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/physics/Collider.h"
#include "engine/physics/bullet/BodyRecord.h"
#include "engine/physics/bullet/ContactTracker.h"
#include "engine/physics/bullet/JointSet.h"

namespace engine::physics_detail {

class BulletScene {
 public:
  BulletScene();
  ~BulletScene();
  BulletScene(const BulletScene&) = delete;
  BulletScene& operator=(const BulletScene&) = delete;

  btDiscreteDynamicsWorld& world() { return *world_; }
  const btDiscreteDynamicsWorld& world() const { return *world_; }
  btCollisionDispatcher& dispatcher() { return *dispatcher_; }
  JointSet& joints() { return joints_; }
  ContactTracker& contacts() { return contacts_; }

  void Attach(Rigidbody& rb);
  void Detach(Rigidbody& rb);
  void Attach(Collider& c);
  void Detach(Collider& c);
  // With keepShapes (a change to the Rigidbody alone), the body keeps its
  // shapes when its solid colliders and scale are the ones they were made for.
  void Rebuild(BodyRecord& r, bool keepShapes = false);
  BodyRecord* RecordOf(const SceneObject& o) const;
  // A physics move was set on the record's Rigidbody: taken at the next step.
  void QueueMove(BodyRecord& r);

  // The step, around Bullet's own.
  // With applyMoves (right before a step), pending physics moves are taken
  // too: a kinematic body's in the share of the `stepsLeft` steps of this
  // frame, for a step of `dt`; and velocities are noted (the "before" of
  // contact reports).
  // Asked before every step: inline (mostly nothing was written or moved).
  void SyncTransforms(bool applyMoves, int stepsLeft = 1, double dt = 0) {
    if (Transform::mirroredWrites() != seenWrites_ || Transform::mirrorGeneration() != markedGeneration_)
      LookAtTransforms();
    if (applyMoves && !moves_.empty()) ApplyMoves(stepsLeft, dt);
  }
  // Poses of moving bodies to their transforms; see also QueryEpoch.
  void AfterStep();

  // Pairs that never touch: by layer, and pairs of bodies set aside.
  bool Collide(const BodyRecord& a, const BodyRecord& b) const;
  // The pair filter's answer for two of our objects (Collide, and pairs
  // within one record, with a trigger or with no dynamic body set aside).
  bool WantsPair(const btCollisionObject& a, const btCollisionObject& b) const;
  void Ignore(BodyRecord& a, BodyRecord& b, bool ignore);
  void SetLayerCollision(int a, int b, bool collide);

  // A number that changes whenever a query on the mask's layers could
  // answer differently: a body or collider there was built, removed, moved
  // by a transform or a physics move, or stepped (AfterStep counts the
  // moving bodies, and the poses handed over since the last step: their
  // bounds are brought up to date only by the step).
  uint64_t QueryEpoch(uint32_t mask) const {
    uint64_t sum = 0;
    for (; mask; mask &= mask - 1) sum += queryEpoch_[std::countr_zero(mask)];
    return sum;
  }

  // The solid bodies in the world, in creation order, each with its
  // object's layer bit: what queries look through (remade after a body is
  // built or taken out, or any object changed layers).
  struct QueryBody {
    uint32_t layerBit;
    const btRigidBody* body;
    const btDbvtProxy* handle;
  };
  const std::vector<QueryBody>& queryBodies() const;
  // Those on the mask's layers with a copy of their broadphase leaf boxes,
  // kept while `epoch` (QueryEpoch of the mask plus the layer changes)
  // holds: a leaf box changes only in a step, a build or a removal, each of
  // which moves it. The boxes lie together, where the leaves lie apart.
  struct QueryBox {
    btVector3 bounds[2];  // the leaf box's corners, as btRayAabb2 takes them
    const btRigidBody* body;
  };
  const std::vector<QueryBox>& queryBoxes(uint32_t mask, uint64_t epoch) const {
    if (boxesKept_ && mask == boxesMask_ && epoch == boxesEpoch_ && !queryBodiesDirty_) return queryBoxes_;
    return RemakeQueryBoxes(mask, epoch);
  }

  // Asked for every contact point after every step: inline.
  struct Part {
    Collider* collider;
    uint32_t id;
  };
  static Part PartOf(const CollisionProxy& p, int childIndex) {
    if (!p.compound || childIndex == 0) return {p.first, p.firstId};
    if (childIndex < 0 || childIndex >= static_cast<int>(p.parts)) return {nullptr, 0};
    Collider* c = p.record->solids[childIndex];
    return {c, c->id()};
  }
  Collider* ColliderOf(const CollisionProxy& p, int childIndex) const { return PartOf(p, childIndex).collider; }
  Collider* ColliderById(uint32_t id) const { return id < byId_.size() ? byId_[id] : nullptr; }
  const std::vector<std::unique_ptr<BodyRecord>>& records() const { return records_; }
  static const CollisionProxy* ProxyOf(const btCollisionObject* o) {
    return static_cast<const CollisionProxy*>(o->getUserPointer());
  }

 private:
  BodyRecord& RecordFor(SceneObject& o);
  void TakeOut(BodyRecord& r);
  void BuildBody(BodyRecord& r, const btTransform& pose, const vec3& velocity, const vec3& angularVelocity,
                 bool keepShapes);
  void BuildTriggers(BodyRecord& r, const std::vector<Collider*>& triggers);
  void DropIfEmpty(BodyRecord& r);
  // Hands what game code wrote to transforms to Bullet (see Rigidbody.h).
  void LookAtTransforms();
  void ApplyMoves(int stepsLeft, double dt);
  void RefreshWriteOrder();
  void DropPairs(const BodyRecord& a, const BodyRecord& b);
  void Touched(BodyRecord& r);
  const std::vector<QueryBox>& RemakeQueryBoxes(uint32_t mask, uint64_t epoch) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<std::unique_ptr<BodyRecord>> records_;  // creation order
  std::unordered_map<const SceneObject*, BodyRecord*> byObject_;  // lookup only
  // Dynamic and kinematic bodies, parents before children, with what the
  // walk after each step asks of every one (records lie far apart).
  struct Mover {
    BodyRecord* record;
    btRigidBody* body;
    int layer;
    bool dynamic;
  };
  std::vector<Mover> movers_;
  uint64_t moverLayerChanges_ = 0;
  bool writeOrderDirty_ = true;
  std::vector<BodyRecord*> moves_;  // with a physics move pending
  std::vector<BodyRecord*> posed_;  // posed since the last step
  // Transform::mirroredWrites() when every stamp last compared equal, and
  // the mark generation of the chains then; both unchanged, none differs.
  static constexpr uint64_t kUnseen = ~uint64_t(0);
  uint64_t seenWrites_ = kUnseen;
  uint32_t markedGeneration_ = 0;
  bool remarkDue_ = true;  // a chain may have changed: drop old marks
  std::vector<Collider*> byId_{nullptr};  // id 0 is never used
  uint64_t nextOrder_ = 0;
  // What the pair filter reads, together: when the layers in user indices were read, ...
  mutable uint64_t filterLayerChanges_ = kUnseen;
  std::vector<std::pair<uint64_t, uint64_t>> ignored_;  // record orders, smaller first
  uint32_t layerCollides_[32] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                 0xffffffffu, 0xffffffffu};
  mutable std::vector<QueryBody> queryBodies_;
  mutable bool queryBodiesDirty_ = true;
  mutable uint64_t queryLayerChanges_ = 0;
  mutable std::vector<QueryBox> queryBoxes_;
  mutable uint32_t boxesMask_ = 0;
  mutable uint64_t boxesEpoch_ = 0;
  mutable bool boxesKept_ = false;
  JointSet joints_;
  ContactTracker contacts_;
  uint64_t queryEpoch_[32] = {};
};

}  // namespace engine::physics_detail
