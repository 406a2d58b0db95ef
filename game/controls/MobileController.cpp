/*
 * Takes the bike controller from its own object at start and offers an axis helper that moves only
 * when a caller runs it.
 */
#include "game/controls/MobileController.h"

#include "core/input/Application.h"
#include "core/time/Time.h"
#include "game/bike/AxisFollow.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::controls {

void MobileController::onCreate() { defineOperation("DefinirSensibilidade", &MobileController::DefinirSensibilidade); }

void MobileController::onStart() {
  Controladordamoto = component<bike::fisicaBIKES>();
  input::Application::setTargetFrameRate(kTargetFrameRate);
}

float MobileController::MobileInput(int instruction, float& axis, float sensitivity, float gravity, bool isRaw) {
  // An instruction of -1 makes the target -2, and opposite buttons that sum to 0 make it 0.
  axis = bike::followAxis(2.0f * static_cast<float>(instruction), axis, sensitivity, gravity, Time::unscaledDelta(),
                          isRaw);
  return axis;
}

}  // namespace openride::controls
