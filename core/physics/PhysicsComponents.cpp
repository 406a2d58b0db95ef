/*
 * Enters the physics component types in the component registry, with one template call per type. A
 * type added later is covered by this function only once it has its own line here and its header
 * included above.
 */
#include "core/physics/PhysicsComponents.h"

#include "core/physics/BoxCollider.h"
#include "core/physics/CapsuleCollider.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/FrictionMaterial.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"
#include "core/reflect/ComponentRegistry.h"

namespace openride::physics {

void registerPhysicsComponents() {
  registerComponent<RigidBody>();
  registerComponent<BoxCollider>();
  registerComponent<SphereCollider>();
  registerComponent<CapsuleCollider>();
  registerComponent<MeshCollider>();
  registerComponent<ConfigurableJoint>();
  registerComponent<FrictionMaterial>();
}

}  // namespace openride::physics
