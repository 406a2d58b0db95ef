#pragma once
// How the workshop reaches the bike's camera switch (TrocarCamera) without
// depending on the cameras package: the switch's registration fills this link
// in. Until it does, and on a bike without a switch, the workshop leaves the
// cameras as they are.
#include <functional>

namespace openride {
class Component;
class SceneObject;
}  // namespace openride

namespace openride::workshop {

struct CameraSwitchLink {
  /// Type name of the camera switch as registered for the scene files.
  const char* typeName = "TrocarCamera";
  /// Its `isCamera1Active` flag.
  std::function<bool(const Component& cameraSwitch)> isCamera1Active;
  /// Its `SwitchCamera()` operation.
  std::function<void(Component& cameraSwitch)> switchCamera;
};

/// Replaces the link (the camera switch's registration calls this once).
void setCameraSwitchLink(CameraSwitchLink link);
const CameraSwitchLink& cameraSwitchLink();

/// The workshop always looks through camera 1: switches the camera switch
/// among `bike`'s descendants to it when camera 2 is in use.
void useFirstCamera(SceneObject& bike);

}  // namespace openride::workshop
