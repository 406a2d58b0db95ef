#include "game/cameras/CameraComponents.h"

#include "core/reflect/ComponentRegistry.h"
#include "game/cameras/DragCamera.h"
#include "game/cameras/MotoCamera.h"
#include "game/cameras/MotoPerfectMouseLook.h"
#include "game/cameras/MotoTPSCamSwitch.h"
#include "game/cameras/TrocarCamera.h"
#include "game/cameras/ZarvoCameraFollow.h"

namespace openride {

void registerCameraComponents() {
  using namespace cameras;
  registerComponent<MotoCamera>();
  registerComponent<MotoPerfectMouseLook>();
  registerComponent<MotoTPSCamSwitch>();
  registerComponent<ZarvoCameraFollow>();
  registerComponent<DragCamera>();
  registerComponent<TrocarCamera>();
}

}  // namespace openride
