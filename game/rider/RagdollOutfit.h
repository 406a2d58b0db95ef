#pragma once
// The ragdoll that takes the rider's place is built with the same outfit
// objects as the rider (Helmet0.., Backpack0.., Trousers0.. on the bones of the
// same names, and the delivery backpack). Freshly made it wears the first of
// each; dressed here, it wears what the rider wore when thrown off.
#include "core/scene/SceneObject.h"

namespace openride::rider {

/// Shows in `ragdoll` each outfit variant that `rider` shows and hides the
/// others, matching objects by their name and their bone's name.
void dressLikeRider(const SceneObject& rider, SceneObject& ragdoll);

}  // namespace openride::rider
