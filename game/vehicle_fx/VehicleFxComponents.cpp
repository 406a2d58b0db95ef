/*
 * Instantiates the registration template for each component type of this group, which is why the
 * class headers are included here.
 */
#include "game/vehicle_fx/VehicleFxComponents.h"

#include "core/net/ReplicatedFields.h"
#include "core/reflect/ComponentRegistry.h"
#include "game/vehicle_fx/AudioSystem.h"
#include "game/vehicle_fx/ButtonSound.h"
#include "game/vehicle_fx/ColliderSound.h"
#include "game/vehicle_fx/CutHeatsExhaust.h"
#include "game/vehicle_fx/MotoSound.h"
#include "game/vehicle_fx/ObjectSound.h"
#include "game/vehicle_fx/corteEscapamento.h"
#include "game/vehicle_fx/PiscaAlertaSetasSystem.h"
#include "game/vehicle_fx/SetasConfig.h"
#include "game/vehicle_fx/SirenSystem.h"

namespace openride::vehicle_fx {

// The list is explicit: a new component type of this group needs its header above and its own line
// here. The signal lamps and the system that drives them are separate components, so each has an
// entry.
void registerVehicleFxComponents() {
  registerComponent<SetasConfig>();
  registerComponent<PiscaAlertaSetasSystem>();
  registerComponent<SirenSystem>();
  registerComponent<AudioSystem>();
  registerComponent<MotoSound>();
  registerComponent<corteEscapamento>();
  registerComponent<CutHeatsExhaust>();
  registerComponent<ObjectSound>();
  registerComponent<ColliderSound>();
  registerComponent<ButtonSound>();
}

}  // namespace openride::vehicle_fx
