/*
 * Registers the rider's component types, then hands the world code a link to the crash component.
 * The link carries that type's name and two functions that take a plain Component and cast it back
 * to CairdaBAKES. Neither function captures anything, so the link holds no component and stays
 * usable after registration returns.
 */
#include "game/rider/RiderComponents.h"

#include "core/net/ReplicatedFields.h"
#include "core/reflect/ComponentRegistry.h"
#include "game/rider/CairdaBAKES.h"
#include "game/rider/CameraHolder.h"
#include "game/rider/ChangeTrick.h"
#include "game/rider/HandController.h"
#include "game/rider/ManobrasMD.h"
#include "game/rider/MotoAnimController.h"
#include "game/rider/MotoProceduralIKHandler.h"
#include "game/rider/MotoRagdollJointConfig.h"
#include "game/rider/TricksController.h"
#include "game/rider/MotoCAIR.h"
#include "game/rider/MotoRagdollJointImitation.h"
#include "game/world/CrashLink.h"

namespace openride::rider {

void registerRiderComponents() {
  registerComponent<CairdaBAKES>();
  registerComponent<CameraHolder>();
  registerComponent<MotoCAIR>();
  registerComponent<MotoRagdollJointImitation>();
  registerComponent<MotoRagdollJointConfig>();
  registerComponent<MotoProceduralIKHandler>();
  registerComponent<MotoAnimController>();
  registerComponent<HandController>();
  registerComponent<ManobrasMD>();
  registerComponent<TricksController>();
  registerComponent<ChangeTrick>();

  // The missions read the crash through this link, so the world's folder needs
  // nothing of the rider's.
  world::CrashLink link;
  link.typeName = CairdaBAKES::kTypeName;
  link.dislodged = [](const Component& c) {
    // A component of another type makes the cast null, which reads as not dislodged.
    auto* crash = dynamic_cast<const CairdaBAKES*>(&c);
    return crash && crash->dislodged.value();
  };
  link.showDeliveryBox = [](Component& c, bool carryingPackage) {
    auto* crash = dynamic_cast<CairdaBAKES*>(&c);
    if (!crash) return;
    // The two objects swap: carrying a package shows bagObject and hides bags, and without one it
    // is the reverse. Either may be unset.
    if (crash->bagObject) crash->bagObject->setActive(carryingPackage);
    if (crash->bags) crash->bags->setActive(!carryingPackage);
  };
  world::setCrashLink(std::move(link));
}

}  // namespace openride::rider
