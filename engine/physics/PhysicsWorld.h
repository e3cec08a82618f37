#pragma once
// The 3D physics of a World, on Bullet. Add it as a service; components
// (Rigidbody, the colliders, ConfigurableJoint) join it when enabled.
//
// Each FixedStep(world, dt), in this order:
//  1. transforms that game code wrote since the last step are handed to
//     their bodies and colliders, then pending physics moves;
//  2. velocities are noted (the "before" of contact reports);
//  3. exactly one Bullet step of dt (0.02, or 0.001 in slow motion);
//  4. poses of the moving dynamic bodies are written to their transforms,
//     parents before children;
//  5. contacts are gathered: a pair of colliders touches when any point of
//     theirs is within 1 mm (a trigger pair when the shapes overlap; a
//     ball's contact begins when it dents the other shape, where the solver
//     takes it up); pairs are keyed by collider ids and compared with the
//     last step;
//  6. reports, before the next step: first the exits owed to colliders
//     that left the world, then this step's new contacts, trigger entries
//     and trigger exits in the order of their ids. A contact report goes to
//     every enabled component of both objects with the other collider, its
//     object and Rigidbody, the points with normals toward the receiver, and
//     the relative velocity (other minus receiver) from before the step.
//     Normal components under 1e-5 are made exactly 0, so flat faces give
//     axis normals.
//     Velocities read inside a report are those after the step.
//
// Pairs: dynamic bodies touch everything solid; kinematic and static
// colliders do not touch each other; a trigger sees any collider with a
// Rigidbody (and any collider, if it has one itself). Colliders of one
// object, and bodies held by a joint (unless it enables collision), never
// touch.
//
// Balls (a dynamic body whose one collider is a sphere) get continuous
// collision against tunnelling and a bounce independent of the step size.
// Joint springs stiffer than the step can sample stably are lowered by
// Bullet for that step.
//
// Same scene, seed and inputs give bit-identical poses in two runs of one
// binary: bodies join in the world's order of components, and nothing here
// orders by address.
#include <cstdint>
#include <memory>

#include "engine/core/Service.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class SceneObject;
class ConfigurableJoint;
class Rigidbody;
namespace physics_detail {
class BulletScene;
}

class PhysicsWorld final : public Service {
 public:
  ServiceSlot slot() const override { return ServiceSlot::Physics; }
  PhysicsWorld();
  ~PhysicsWorld() override;

  void FixedStep(World& world, double dt) override;

  vec3 gravity() const;
  void SetGravity(const vec3& g);
  long stepCount() const { return steps_; }

  // Closest hit of a ray against solid colliders on the mask's layers
  // (triggers are never hit). A ray starting inside a shape does not hit it.
  // The same ray asked again while nothing on its layers was built, removed,
  // moved or stepped gets the answer it got before without a new cast (a
  // character standing still probes the same floor every frame).
  bool Raycast(const vec3& origin, const vec3& direction, RaycastHit& hit, float maxDistance,
               LayerMask mask = LayerMask()) const;
  bool Raycast(const vec3& origin, const vec3& direction, float maxDistance, LayerMask mask = LayerMask()) const;
  // A ray whose line meets the broadphase box of at most one visible body
  // skips Bullet's walk over its broadphase tree, and one clear of the
  // surfaces of the bodies it meets is told by their shapes (a hit so only
  // when asked whether it hits); a capsule well apart from or well into the
  // bodies near it, by their shapes too: the same answers. Off, every query
  // goes through Bullet: for checking that they agree.
  void SetDirectQueries(bool on) { directQueries_ = on; }
  // Solid colliders on the mask's layers that overlap the capsule from p0 to
  // p1: each written once into results, at most capacity; returns the count.
  int OverlapCapsule(const vec3& p0, const vec3& p1, float radius, Collider** results, int capacity,
                     LayerMask mask = LayerMask()) const;

  // Keeps the bodies of two objects from touching (a thrown ball and its
  // thrower, until it is clear of the body), or lets them touch again.
  void IgnoreCollision(const SceneObject& a, const SceneObject& b, bool ignore = true);
  // Whether objects on these two layers touch at all (all do by default).
  void SetLayerCollision(int layerA, int layerB, bool collide);
  // Bodies on this layer (one layer, or -1 for none) are simulated in a
  // Bullet world of their own: they touch only each other, queries never see
  // them, and they cannot change a bit of the rest. Layers kept apart only by
  // SetLayerCollision still share one solver, whose stopping test couples
  // every island it solves. Set it before bodies on the layer join; an
  // object keeps its layer while it is in the world. They are what only the
  // picture shows: in a world nobody draws they are kept but never stepped,
  // and go where their transforms take them. They are stepped in real time,
  // so slow motion slows the match but not them.
  void SetLayerApart(int layer);
  int layerApart() const { return apartLayer_; }

  // Hands transforms written since the last step to physics now, for a query
  // that must see them before the next step.
  void SyncTransforms();

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class ConfigurableJoint;

  // NoCollider: Bullet hit something that is no collider of ours (hit.collider is cleared).
  enum class CastResult { Miss, NoCollider, Hit };
  // With `full`, the caller asks only whether the ray hits: a hit may be
  // told without its details, and *full is then cleared.
  // `epoch`: as the ray memo keys it.
  CastResult Cast(const vec3& origin, const vec3& direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                  uint64_t epoch, bool* full = nullptr) const;

  // The Bullet side, for the components above only: the world the object's
  // layer lives in.
  physics_detail::BulletScene& scene(const SceneObject& o);

  std::unique_ptr<physics_detail::BulletScene> scene_;
  std::unique_ptr<physics_detail::BulletScene> apart_;
  int apartLayer_ = -1;
  long steps_ = 0;
  bool directQueries_ = true;

  // The last few rays and their answers, each valid while the epoch it was
  // cast at holds.
  struct RayMemo {
    struct Key {
      vec3 origin, direction;
      float maxDistance;
      uint32_t mask;
    } key;
    uint64_t epoch = 0;
    bool valid = false, hit = false, clearedCollider = false;
    bool full = true;  // false: only whether it hits is known, `result` is empty
    RaycastHit result;
  };
  static RayMemo::Key RayKey(const vec3& origin, const vec3& direction, float maxDistance, LayerMask mask);
  RayMemo* FindRay(const RayMemo::Key& key, uint64_t epoch) const;
  RayMemo& NextRay(const RayMemo::Key& key, uint64_t epoch) const;
  void CastInto(RayMemo& m, bool whetherOnly) const;
  mutable uint64_t rayStarts_[8] = {};  // each key's first bytes, together: most lookups read only these
  mutable int nextRay_ = 0;
  mutable RayMemo rays_[8];
};

}  // namespace engine
