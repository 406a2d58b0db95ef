#include "game/controls/MobileButtonHandler.h"

#include "core/input/Input.h"

namespace openride::controls {

void MobileButtonHandler::onCreate() {
  pointer_.listen(*this, &MobileButtonHandler::OnPointerDown, &MobileButtonHandler::OnPointerUp);
}

void MobileButtonHandler::onStart() {
  if (!pointer_.listening()) pointer_.listen(*this, &MobileButtonHandler::OnPointerDown, &MobileButtonHandler::OnPointerUp);
}

void MobileButtonHandler::onDestroy() { pointer_.stop(); }

void MobileButtonHandler::onUpdate() {
  if (stop) return;
  buttonPressed = keyHeld() ? direction : 0;
}

void MobileButtonHandler::OnPointerDown() {
  stop = true;
  buttonPressed = direction;
}

void MobileButtonHandler::OnPointerUp() {
  buttonPressed = 0;
  stop = false;
}

}  // namespace openride::controls
