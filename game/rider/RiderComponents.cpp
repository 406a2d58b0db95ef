#include "game/rider/RiderComponents.h"

#include "core/net/ReplicatedFields.h"
#include "core/reflect/ComponentRegistry.h"
#include "game/rider/CairdaBAKES.h"
#include "game/rider/CameraHolder.h"
#include "game/rider/MotoCAIR.h"
#include "game/rider/MotoRagdollJointImitation.h"

namespace openride::rider {

void registerRiderComponents() {
  registerComponent<CairdaBAKES>();
  registerComponent<CameraHolder>();
  registerComponent<MotoCAIR>();
  registerComponent<MotoRagdollJointImitation>();
}

}  // namespace openride::rider
