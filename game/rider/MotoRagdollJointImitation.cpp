#include "game/rider/MotoRagdollJointImitation.h"

#include "core/math/MathUtil.h"
#include "core/physics/Collider.h"
#include "core/physics/Physics.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Engine.h"
#include "core/scene/Transform.h"
#include "game/rider/MotoAnimController.h"
#include "game/rider/MotoRagdollJointConfig.h"

namespace openride::rider {

namespace {

constexpr const char* kHips = "mixamorig:Hips";

// Every transform under `root` (itself included) with this name.
void sameNamed(Transform& root, const std::string& name, std::vector<Transform*>& out) {
  if (root.object().name() == name) out.push_back(&root);
  for (Transform* child : root.children()) sameNamed(*child, name, out);
}

void everyTransform(Transform& root, std::vector<Transform*>& out) {
  out.push_back(&root);
  for (Transform* child : root.children()) everyTransform(*child, out);
}

bool jointed(const Transform& t) { return t.object().component<physics::ConfigurableJoint>() != nullptr; }

// Copies the local rotation of every same-named transform of `from` onto each
// part of `to` that `takes` accepts.
template <class Takes>
void copyRotations(Transform& to, Transform& from, Takes takes) {
  std::vector<Transform*> parts;
  everyTransform(to, parts);
  for (Transform* part : parts) {
    if (!takes(*part)) continue;
    std::vector<Transform*> matches;
    sameNamed(from, part->object().name(), matches);
    for (Transform* m : matches) part->setLocalRotation(m->localRotation());
  }
}

}  // namespace

void MotoRagdollJointImitation::onStart() {
  // The last bike in the search order whose owner is ours: a single-player
  // bike and its ragdoll both have owner 0.
  for (auto* b : object().scene().engine().findAll<bike::fisicaBIKES>(true)) {
    if (b->ownerClientId() == OwnerClientId) Controladordamoto = Ref<bike::fisicaBIKES>(b);
  }
  if (Controladordamoto) {
    if (auto* rider = Controladordamoto->object().componentInSubtree<MotoAnimController>(true))
      CharacterCopyPosition = Ref<SceneObject>(&rider->object());
  }
  if (CharacterCopyPosition) {
    // Where the rider sat, at the bike's height: the ragdoll's origin is its feet's level.
    Transform& rider = CharacterCopyPosition->transform();
    const Vec3 at = rider.position();
    transform().setPositionAndRotation({at.x, Controladordamoto->transform().position().y, at.z}, rider.rotation());
    copyRiderPose();
    keepClearOfTheBike();
  }
  PopulateArrays();
  AddJointFollowScript();
}

void MotoRagdollJointImitation::keepClearOfTheBike() {
  // The body starts where it sat, inside the seat and round the tank: the bike
  // would kick it off with whatever the overlap is worth instead of letting it
  // fly on with the bike's speed.
  const auto bikeParts = Controladordamoto->object().componentsInSubtree<Collider>(true);
  for (Collider* limb : object().componentsInSubtree<Collider>(true)) {
    for (Collider* part : bikeParts) physics::Physics::ignoreCollision(*limb, *part);
  }
}

void MotoRagdollJointImitation::copyRiderPose() {
  copyRotations(transform(), CharacterCopyPosition->transform(),
                [this](const Transform& t) { return &t != &transform() && (jointed(t) || t.object().name() == kHips); });
}

void MotoRagdollJointImitation::PopulateArrays() {
  allAnimTrans.clear();
  confJoints.clear();
  if (CharacterCopyAnimations) {
    animRoot = Ref<Transform>(CharacterCopyAnimations->transform().find(kHips));
    if (animRoot) {
      std::vector<Transform*> bones;
      everyTransform(*animRoot, bones);
      for (Transform* bone : bones) {
        if (bone->object().hasTag(limbTag)) allAnimTrans.emplace_back(bone);
      }
    }
  }
  Vec3 launch;
  if (Controladordamoto && Controladordamoto->rb) launch = Controladordamoto->rb->velocity() * launchVelocityMultiplier;
  std::vector<Transform*> parts;
  everyTransform(transform(), parts);
  for (Transform* part : parts) {
    // The root limb has no joint but falls with the rest.
    auto* body = part->object().component<physics::RigidBody>();
    if (body) body->setVelocity(launch);
    auto* joint = part->object().component<physics::ConfigurableJoint>();
    if (!joint) continue;
    confJoints.emplace_back(joint);
    // Snapped back beyond 5 m or 5 degrees of drift: the limbs never fly apart.
    joint->projectionMode = physics::JointProjectionMode::PositionAndRotation;
    joint->projectionDistance = 5;
    joint->projectionAngle = 5;
    joint->enablePreprocessing = false;
    if (!body) continue;
    body->setSolverIterations(4);
    body->setMass(static_cast<float>(bodyPartMass));
    body->setMaxAngularVelocity(math::kInfinity);
  }
}

void MotoRagdollJointImitation::AddJointFollowScript() {
  for (Ref<physics::ConfigurableJoint>& joint : confJoints) {
    if (!joint) continue;
    auto& follower = joint->object().addComponent<MotoRagdollJointConfig>();
    if (joint->connectedBody) joint->connectedBody->setCollisionDetection(physics::CollisionDetection::Continuous);
    for (Ref<Transform>& bone : allAnimTrans) {
      if (!bone || bone->object().name() != joint->object().name()) continue;
      follower.torqueForce = Stiffness;
      follower.angularDamping = jointAngularDamping;
      follower.target = bone;
    }
  }
}

void MotoRagdollJointImitation::CopyInitialPositions() {
  if (CharacterCopyPosition) copyRiderPose();
  if (!CharacterCopyAnimations) return;
  std::vector<Transform*> parts;
  everyTransform(transform(), parts);
  for (Transform* part : parts) {
    if (!jointed(*part)) continue;
    std::vector<Transform*> matches;
    sameNamed(CharacterCopyAnimations->transform(), part->object().name(), matches);
    for (Transform* m : matches) m->setLocalRotation(part->localRotation());
  }
}

}  // namespace openride::rider
