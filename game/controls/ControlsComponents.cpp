/*
 * Hands the control component types to the component registry in one call. Each type is named by
 * hand, so a new control needs both its include and its own line here before scene files and
 * templates can use it.
 */
#include "game/controls/ControlsComponents.h"

#include "core/reflect/ComponentRegistry.h"
#include "game/controls/BikeRecovery.h"
#include "game/controls/ButtonController.h"
#include "game/controls/ControleCelular.h"
#include "game/controls/MobileButtonHandler.h"
#include "game/controls/MobileController.h"
#include "game/controls/MobileController23.h"
#include "game/controls/SoundAndDisableScriptButton.h"

namespace openride {

void registerControlsComponents() {
  using namespace controls;
  registerComponent<MobileButtonHandler>();
  registerComponent<ControleCelular>();
  registerComponent<MobileController>();
  registerComponent<MobileController23>();
  registerComponent<ButtonController>();
  registerComponent<SoundAndDisableScriptButton>();
  registerComponent<BikeRecovery>();
}

}  // namespace openride
