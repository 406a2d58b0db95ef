#pragma once
// On the ragdoll's root: tells the copy which bike it belongs to. At its start
// the ragdoll takes the pose of that bike's rider and the bike's velocity, so
// the fall goes on from where the ride left off.
#include <cstdint>

#include "core/scene/Component.h"

namespace openride::rider {

class MotoRagdollJointImitation : public Component {
 public:
  OPENRIDE_COMPONENT(MotoRagdollJointImitation)

  /// Factor on the bike's velocity for the body parts' start velocity.
  float launchVelocityMultiplier = 1;
  /// Owner of the bike this ragdoll belongs to; set right after the copy is made.
  std::uint64_t OwnerClientId = 0;

  template <class F>
  void describe(F& f) {
    f("launchVelocityMultiplier", launchVelocityMultiplier);
  }

  void onStart() override;
};

}  // namespace openride::rider
