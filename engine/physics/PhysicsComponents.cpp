/*
 * Enters the physics component types in the global registry, each under its class name, so it has
 * to run before those names are looked up there.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/ContactLogger.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void RegisterPhysicsComponents() {
  auto& r = ComponentRegistry::Global();
  // Only Rigidbody is explicitly limited to one per object.
  r.Add<Rigidbody>("Rigidbody", /*onePerObject=*/true);
  r.Add<SphereCollider>("SphereCollider");
  r.Add<CapsuleCollider>("CapsuleCollider");
  r.Add<BoxCollider>("BoxCollider");
  r.Add<ConfigurableJoint>("ConfigurableJoint");
  r.Add<ContactLogger>("ContactLogger");
}

}  // namespace engine
