#pragma once
// Contact-began and trigger enter/exit reports, from Bullet's manifolds
// after each step. Pairs are keyed by collider ids (never by address),
// merged over manifolds, compared with the previous step and reported in
// key order.
#include <cstdint>
#include <vector>

#include "engine/core/Collision.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

class btCollisionDispatcher;
class btManifoldPoint;
class btPersistentManifold;

namespace engine::physics_detail {

class BulletScene;
struct BodyRecord;
struct CollisionProxy;

class ContactTracker {
 public:
  // A solid pair touches with a point within this distance (a resting ball
  // flickers around 0); a trigger pair needs a point at 0 or below, and so
  // does the start of a ball's contact.
  static constexpr float kTouchDistance = 0.001f;

  void Collect(btCollisionDispatcher& dispatcher, const BulletScene& scene);
  // Sends the exits owed since the last dispatch, then the last Collect's
  // reports. Asked after every step: inline (most steps have none).
  void Dispatch() {
    if (!owedExits_.empty() || !events_.empty()) SendAll();
  }
  // A collider leaves the world: its pairs end, and its trigger pairs owe
  // exit reports to whichever side still exists at the next dispatch.
  void Forget(Collider& leaving, const BulletScene& scene);

  size_t PairCount() const { return previous_.size(); }

 private:
  enum class Kind { Contact, Enter, Exit };
  struct Event {
    Kind kind;
    Ref<Collider> a, b;  // a has the lower id
    vec3 velocityA{0.f}, velocityB{0.f};
    uint32_t firstPoint = 0, pointCount = 0;
  };
  struct Pair {
    uint64_t key;
    bool trigger;
  };
  // Points of one manifold, in a row, that name the same two colliders:
  // most manifolds make one (a point is looked at again only for a
  // contact that begins; most touches go on from the last step).
  struct Touch {
    uint64_t key;
    Collider* a;
    Collider* b;
    const btPersistentManifold* manifold;
    const CollisionProxy* proxy0;
    const CollisionProxy* proxy1;
    int first, last;  // the points of the manifold it holds lie in [first, last]
    bool trigger;
    bool flip;  // a is Bullet's body 1
    bool firm;  // a point close enough to begin a contact
  };
  // A contact or an entry begins: what the touches [from, to) report.
  void Begin(size_t from, size_t to);
  void EndTrigger(uint64_t key, const BulletScene& scene);

  void SendAll();
  void Send(const Event& e, const std::vector<ContactPoint>& points);

  std::vector<Pair> previous_;  // sorted by key
  std::vector<Pair> current_;
  std::vector<Touch> touches_;
  std::vector<Event> events_;
  std::vector<ContactPoint> points_;
  std::vector<Event> owedExits_;
  std::vector<Event> sending_;
  std::vector<ContactPoint> sendingPoints_;
  Collision toA_, toB_;  // kept for their points' room
};

}  // namespace engine::physics_detail
