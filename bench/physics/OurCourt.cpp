/*
 * Builds the planned court out of scene objects and components, then steps its physics service
 * directly. The constructor adds collider, material, rigid body, joint and report counter to an
 * object in that order. bodies_ follows the plan's indices, which is how joints find their parent
 * and Step finds the body to push. Reports from the objects end up in one counter.
 */
#include "bench/physics/OurCourt.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace court {

namespace {
// One count for the whole process: courts built one after another keep adding to it, and nothing
// sets it back to 0.
long gReports = 0;

class CountReports final : public Component {
 public:
  void OnCollisionEnter(const Collision&) override { ++gReports; }
  void OnTriggerEnter(Collider&) override { ++gReports; }
  void OnTriggerExit(Collider&) override { ++gReports; }
};
}  // namespace

OurCourt::OurCourt(bool rigs) : plan_(Describe(rigs)) {
  physics_ = &world_.AddService(std::make_unique<PhysicsWorld>());
  for (const Body& b : plan_) {
    SceneObject& o = world_.CreateObject(b.name);
    o.SetLayer(b.layer);
    o.transform().SetPosition(b.position);
    Collider* c = nullptr;
    // Sizes go in as the plan gives them, with full box sides and capsule height including the
    // caps.
    switch (b.shape) {
      case Shape::Box: c = &o.AddComponent<BoxCollider>(); static_cast<BoxCollider*>(c)->SetSize(b.size); break;
      case Shape::Sphere:
        c = &o.AddComponent<SphereCollider>();
        static_cast<SphereCollider*>(c)->SetRadius(b.size.x);
        break;
      case Shape::CapsuleX:
      case Shape::CapsuleY: {
        auto& cap = o.AddComponent<CapsuleCollider>();
        cap.SetRadius(b.size.x);
        cap.SetHeight(b.size.y);
        cap.SetDirection(b.shape == Shape::CapsuleX ? ColliderAxis::X : ColliderAxis::Y);
        c = &cap;
        break;
      }
    }
    c->SetTrigger(b.trigger);
    PhysicsMaterial m;
    m.bounciness = b.bounciness;
    // Asks for the larger bounciness of the two surfaces, so a ball's 0.8 counts against walls
    // whose own value is 0.
    if (b.bounciness > 0) m.bounceCombine = PhysicsCombine::Maximum;
    c->SetMaterial(m);
    Rigidbody* rb = nullptr;
    if (b.mass > 0) {
      rb = &o.AddComponent<Rigidbody>();
      rb->SetMass(b.mass);
      if (b.upright) rb->SetConstraints(kFreezeRotation);
    }
    // Bodies without mass, the walls and the goal, leave a null here so that the indices still
    // match the plan. Neither joints nor pushes refer to those entries.
    bodies_.push_back(rb);
    if (b.connectedTo >= 0) {
      auto& j = o.AddComponent<ConfigurableJoint>();
      j.SetAnchor(b.anchor);
      j.SetConnectedBody(bodies_[b.connectedTo]);
      j.SetAngularXDrive({b.spring, b.damper});
      j.SetAngularYZDrive({b.spring, b.damper});
    }
    o.AddComponent<CountReports>();
  }
}

void OurCourt::Step() {
  for (const Push& p : PushesAt(plan_, step_)) {
    Rigidbody* rb = bodies_[p.body];
    // Bounciness above 0 marks a ball, whose velocity is replaced; other pushed bodies get an
    // impulse on top of their motion.
    if (plan_[p.body].bounciness > 0) rb->SetVelocity(p.velocity);
    else rb->AddImpulse(p.impulse);
  }
  physics_->FixedStep(world_, 0.02);
  ++step_;
}

long OurCourt::reports() const { return gReports; }

}  // namespace court
