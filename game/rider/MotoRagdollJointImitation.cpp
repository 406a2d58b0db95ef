#include "game/rider/MotoRagdollJointImitation.h"

#include "core/physics/ConfigurableJoint.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Engine.h"
#include "core/scene/Transform.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::rider {

namespace {

// Every transform under `root` (itself included) with this name.
void sameNamed(Transform& root, const std::string& name, std::vector<Transform*>& out) {
  if (root.object().name() == name) out.push_back(&root);
  for (Transform* child : root.children()) sameNamed(*child, name, out);
}

void copyPose(Transform& ragdollPart, Transform& rider) {
  const bool limb = ragdollPart.object().component<physics::ConfigurableJoint>() != nullptr;
  if (limb || ragdollPart.object().name() == "mixamorig:Hips") {
    std::vector<Transform*> matches;
    sameNamed(rider, ragdollPart.object().name(), matches);
    for (Transform* m : matches) ragdollPart.setLocalRotation(m->localRotation());
  }
  for (Transform* child : ragdollPart.children()) copyPose(*child, rider);
}

}  // namespace

void MotoRagdollJointImitation::onStart() {
  // The last bike in the search order whose owner is ours: a single-player
  // bike and its ragdoll both have owner 0.
  bike::fisicaBIKES* bike = nullptr;
  for (auto* b : object().scene().engine().findAll<bike::fisicaBIKES>(true)) {
    if (b->ownerClientId() == OwnerClientId) bike = b;
  }
  if (!bike) return;
  if (Transform* rider = bike->transform().find("Rider")) copyPose(transform(), *rider);
  if (!bike->rb) return;
  const Vec3 launch = bike->rb->velocity() * launchVelocityMultiplier;
  for (auto* body : object().componentsInSubtree<physics::RigidBody>(true)) body->setVelocity(launch);
}

}  // namespace openride::rider
