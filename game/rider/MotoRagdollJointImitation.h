#pragma once
// On the ragdoll's root: makes the copied ragdoll an active one. At its start
// it finds the bike it belongs to, stands where that bike's rider sat, gives
// every jointed body part the bike's velocity, and drives every joint towards
// the same-named bone of the animated skeleton inside it, so the fall goes on
// from where the ride left off and the body moves as that skeleton does.
#include <cstdint>
#include <string>
#include <vector>

#include "core/physics/ConfigurableJoint.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::rider {

class MotoRagdollJointImitation : public Component {
 public:
  OPENRIDE_COMPONENT(MotoRagdollJointImitation)

  // --- scene-set -------------------------------------------------------------------
  /// Tag of the animated bones the joints follow.
  std::string limbTag;
  /// The animated skeleton inside the ragdoll.
  Ref<SceneObject> CharacterCopyAnimations;
  /// Mass of every jointed body part (kg).
  int bodyPartMass = 1;
  /// Damper (N·m·s/rad) and spring (N·m/rad) of the joint drives.
  float jointAngularDamping = 0;
  float Stiffness = 0;
  /// Factor on the bike's velocity for the body parts' start velocity.
  float launchVelocityMultiplier = 1;

  // --- found at the start ------------------------------------------------------------
  /// The bike of the same owner, and its rider whose pose the ragdoll takes.
  Ref<bike::fisicaBIKES> Controladordamoto;
  Ref<SceneObject> CharacterCopyPosition;
  Ref<Transform> animRoot;
  std::vector<Ref<Transform>> allAnimTrans;
  std::vector<Ref<physics::ConfigurableJoint>> confJoints;
  /// Owner of the bike this ragdoll belongs to; set right after the copy is made.
  std::uint64_t OwnerClientId = 0;

  template <class F>
  void describe(F& f) {
    f("limbTag", limbTag);
    f("CharacterCopyAnimations", CharacterCopyAnimations);
    f("bodyPartMass", bodyPartMass);
    f("jointAngularDamping", jointAngularDamping);
    f("Stiffness", Stiffness);
    f("launchVelocityMultiplier", launchVelocityMultiplier);
  }

  void onStart() override;

  /// The ragdoll takes the rider's pose, and the animated skeleton the ragdoll's.
  void CopyInitialPositions();
  /// Finds the animated bones and the joints, and readies the joints' bodies.
  void PopulateArrays();
  /// Gives every joint a follower of its same-named animated bone.
  void AddJointFollowScript();

 private:
  void copyRiderPose();
  void keepClearOfTheBike();
};

}  // namespace openride::rider
