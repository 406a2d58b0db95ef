/*
 * Registers six camera component types, then hands the workshop a link made of a type name and two
 * callbacks, one reading which view is in use and one flipping it. Both callbacks take a plain
 * Component and cast it back to TrocarCamera, so the caller never handles that type itself.
 */
#include "game/cameras/CameraComponents.h"

#include <utility>

#include "core/reflect/ComponentRegistry.h"
#include "game/cameras/DragCamera.h"
#include "game/cameras/MotoCamera.h"
#include "game/cameras/MotoPerfectMouseLook.h"
#include "game/cameras/MotoTPSCamSwitch.h"
#include "game/cameras/TrocarCamera.h"
#include "game/cameras/ZarvoCameraFollow.h"
#include "game/workshop/CameraSwitchLink.h"

namespace openride {

void registerCameraComponents() {
  using namespace cameras;
  registerComponent<MotoCamera>();
  registerComponent<MotoPerfectMouseLook>();
  registerComponent<MotoTPSCamSwitch>();
  registerComponent<ZarvoCameraFollow>();
  registerComponent<DragCamera>();
  registerComponent<TrocarCamera>();

  // The workshop looks through camera 1; it reaches the switch through this
  // link, so its folder needs nothing of the cameras'.
  workshop::CameraSwitchLink link;
  link.typeName = TrocarCamera::kTypeName;
  link.isCamera1Active = [](const Component& c) {
    // A component of another type reads as camera 1 in use, and the switch callback below leaves
    // it alone.
    auto* views = dynamic_cast<const TrocarCamera*>(&c);
    return !views || views->isCamera1Active;
  };
  link.switchCamera = [](Component& c) {
    if (auto* views = dynamic_cast<TrocarCamera*>(&c)) views->SwitchCamera();
  };
  workshop::setCameraSwitchLink(std::move(link));
}

}  // namespace openride
