#pragma once
// Registers Rigidbody, SphereCollider, CapsuleCollider, BoxCollider,
// ConfigurableJoint and ContactLogger by name for scene files.
namespace engine {
void RegisterPhysicsComponents();
}
