#include "game/vehicle_fx/VehicleFxComponents.h"

#include "core/net/ReplicatedFields.h"
#include "core/reflect/ComponentRegistry.h"
#include "game/vehicle_fx/AudioSystem.h"
#include "game/vehicle_fx/MotoSound.h"
#include "game/vehicle_fx/PiscaAlertaSetasSystem.h"
#include "game/vehicle_fx/SetasConfig.h"
#include "game/vehicle_fx/SirenSystem.h"

namespace openride::vehicle_fx {

void registerVehicleFxComponents() {
  registerComponent<SetasConfig>();
  registerComponent<PiscaAlertaSetasSystem>();
  registerComponent<SirenSystem>();
  registerComponent<AudioSystem>();
  registerComponent<MotoSound>();
}

}  // namespace openride::vehicle_fx
