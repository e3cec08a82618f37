/*
 * Moves a ball in one of two ways, chosen once in Start: with body_ set, OnCollisionEnter corrects
 * the speed at contacts; with body_ null, Update integrates the position itself.
 */
#include "demo/DemoBouncer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

void DemoBouncer::Start() {
  if (world().GetService<PhysicsWorld>()) body_ = GetComponent<Rigidbody>();
}

void DemoBouncer::Puff(vec3 at) {
  if (auto* burst = floorBurst.get()) {
    burst->transform().SetPosition(at);
    burst->Play();
  }
}

void DemoBouncer::OnCollisionEnter(const Collision& c) {
  if (!body_ || c.contacts.empty()) return;
  const ContactPoint& p = c.contacts.front();
  vec3 v = body_->velocity();
  // A unit normal with y above 0.5 leans less than 60 degrees from upright, so it counts as floor.
  // A faster upward speed is kept.
  if (p.normal.y > 0.5f) {
    Puff(p.point);
    v.y = std::max(v.y, bounceSpeed);
  }
  // Side walls and friction must not slow the ball down for good.
  v.x = (v.x < 0 ? -1.f : 1.f) * std::max(std::abs(v.x), std::abs(velocity.x));
  body_->SetVelocity(v);
}

void DemoBouncer::Update() {
  if (body_) return;
  const float dt = static_cast<float>(world().time().deltaTime);
  vec3 p = transform().position();
  velocity.y -= gravity * dt;
  p += velocity * dt;
  if (p.y < floorY) {
    p.y = floorY;
    velocity.y = bounceSpeed;
    // p is the centre, so the burst sits half the height lower.
    Puff({p.x, p.y - transform().lossyScale().y * 0.5f, p.z});
  }
  if (p.x < minX || p.x > maxX) {
    p.x = p.x < minX ? minX : maxX;
    velocity.x = -velocity.x;
  }
  transform().SetPosition(p);
  // Rolls against the direction of travel, 90 degrees a unit.
  transform().Rotate({0, 0, -velocity.x * dt * 90});
}

}  // namespace engine
