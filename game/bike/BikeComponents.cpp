/*
 * Adds the riding component types to the registry, one call each; a new one needs its own line
 * here before a scene file can name it.
 */
#include "game/bike/BikeComponents.h"

#include "core/net/ReplicatedFields.h"
#include "core/reflect/ComponentRegistry.h"
#include "game/bike/PedalarBike.h"
#include "game/bike/RPMIndicator.h"
#include "game/bike/SpeedGearReadout.h"
#include "game/bike/SuspensaodaBIKES.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::bike {

void registerBikeComponents() {
  registerComponent<fisicaBIKES>();
  registerComponent<SuspensaodaBIKES>();
  registerComponent<PedalarBike>();
  registerComponent<RPMIndicator>();
  registerComponent<SpeedGearReadout>();
}

}  // namespace openride::bike
