/*
 * Builds a world with a PhysicsWorld service and a frame of 0.02 s, and gives tests short calls to
 * fill and step it. A Recorder put on an object turns the collision and trigger callbacks it
 * receives during a step into Report entries, appended to the fixture's one list. A test places
 * objects, attaches recorders before the steps it wants noted, steps, and then picks reports out
 * by kind.
 */
#pragma once
// A small physics world stepped one fixed step per frame, with helpers to
// place floors, balls and recorders of the reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/TestWorld.h"

namespace physics_test {

using namespace engine;

struct Report {
  std::string kind;  // "contact", "enter", "exit"
  std::string self, other;
  long step = 0;
  std::vector<ContactPoint> points;
  vec3 relativeVelocity{0.f};
  vec3 otherVelocityInside{0.f};  // the other body's velocity read in the report
  bool otherEnabled = true;
  const Collider* otherCollider = nullptr;
};

// Writes what its object receives into a shared list.
class Recorder final : public Component {
 public:
  // Not owned. It must be set before the first callback, since the callbacks write through it
  // unchecked; Record does this.
  std::vector<Report>* out = nullptr;
  void OnCollisionEnter(const Collision& c) override {
    Report r;
    r.kind = "contact";
    r.self = name();
    r.other = c.gameObject->name();
    r.step = Steps();
    r.points = c.contacts;
    r.relativeVelocity = c.relativeVelocity;
    r.otherCollider = c.collider;
    // Read inside the callback, so a test can see what velocity the other body has at that moment.
    // It stays zero when the other side has no Rigidbody.
    if (c.rigidbody) r.otherVelocityInside = c.rigidbody->velocity();
    out->push_back(r);
  }
  void OnTriggerEnter(Collider& o) override { Push("enter", o); }
  void OnTriggerExit(Collider& o) override { Push("exit", o); }

 private:
  long Steps() const { return world().GetService<PhysicsWorld>()->stepCount(); }
  void Push(const char* kind, Collider& o) {
    Report r;
    r.kind = kind;
    r.self = name();
    r.other = o.name();
    r.step = Steps();
    if (Rigidbody* rb = o.attachedRigidbody()) r.otherVelocityInside = rb->velocity();
    r.otherEnabled = o.enabled();
    r.otherCollider = &o;
    out->push_back(r);
  }
};

class PhysicsScene : public ::testing::Test {
 protected:
  PhysicsScene() : tw(0.02) { physics = &tw->AddService(std::make_unique<PhysicsWorld>()); }

  // Has no Rigidbody, so the box stays static unless the test adds one.
  SceneObject& Box(const std::string& name, vec3 position, vec3 size, int layer = 0) {
    SceneObject& o = tw->CreateObject(name);
    o.SetLayer(layer);
    o.transform().SetPosition(position);
    o.AddComponent<BoxCollider>().SetSize(size);
    return o;
  }
  SceneObject& Ball(const std::string& name, vec3 position, float radius = 0.25f, float bounciness = 0) {
    SceneObject& o = tw->CreateObject(name);
    o.transform().SetPosition(position);
    auto& c = o.AddComponent<SphereCollider>();
    c.SetRadius(radius);
    PhysicsMaterial m;
    m.bounciness = bounciness;
    // With Maximum the ball's own bounciness counts even against a floor that has none.
    m.bounceCombine = PhysicsCombine::Maximum;
    c.SetMaterial(m);
    o.AddComponent<Rigidbody>();
    return o;
  }
  Recorder& Record(SceneObject& o) {
    auto& r = o.AddComponent<Recorder>();
    r.out = &reports;
    return r;
  }
  // Returns copies in the order they were received.
  std::vector<Report> Of(const std::string& kind) const {
    std::vector<Report> out;
    for (auto& r : reports)
      if (r.kind == kind) out.push_back(r);
    return out;
  }
  void Steps(int n) { tw.Step(n); }

  testing_support::TestWorld tw;
  PhysicsWorld* physics = nullptr;
  std::vector<Report> reports;
};

}  // namespace physics_test
