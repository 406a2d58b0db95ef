#pragma once
// The two-bone reach (a thigh and shin, an upper arm and forearm) as pure
// math on world poses, so it can be checked without a scene. The root turns
// about its joint, the mid joint bends, the tip takes the target's rotation.
#include "core/math/Quat.h"
#include "core/math/Vec3.h"

namespace openride::anim {

/// World positions and rotations of the three joints of a chain.
struct TwoBoneChain {
  Vec3 rootPosition, midPosition, tipPosition;
  Quat rootRotation, midRotation, tipRotation;
};

struct TwoBoneGoal {
  Vec3 targetPosition;
  Quat targetRotation;
  float positionWeight = 1;  // 0 keeps the tip where it is, 1 reaches for the target (0 to 1)
  float rotationWeight = 1;  // 0 keeps the tip's rotation, 1 takes the target's (0 to 1)
  bool hasHint = false;
  Vec3 hintPosition;         // the mid joint bends towards this point
  float hintWeight = 1;      // 0 keeps the bend plane, 1 turns it fully to the hint (0 to 1)
};

/// The chain reaching for the goal. A target beyond reach straightens the
/// chain and points it at the target; one closer than the bones allow folds it
/// as far as it goes.
TwoBoneChain solveTwoBone(const TwoBoneChain& chain, const TwoBoneGoal& goal);

}  // namespace openride::anim
