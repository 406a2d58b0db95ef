/*
 * Turns touches and keys into one number, buttonPressed, that other controls can read. A pointer
 * press sets it at once and raises stop; the release zeroes it and lowers stop, and the keys are
 * polled again from the next update.
 */
#include "game/controls/MobileButtonHandler.h"

#include "core/input/Input.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"

namespace openride::controls {

void MobileButtonHandler::onCreate() {
  pointer_.listen(*this, &MobileButtonHandler::OnPointerDown, &MobileButtonHandler::OnPointerUp);
}

void MobileButtonHandler::onStart() {
  if (!pointer_.listening()) pointer_.listen(*this, &MobileButtonHandler::OnPointerDown, &MobileButtonHandler::OnPointerUp);
}

void MobileButtonHandler::onDestroy() { pointer_.stop(); }

void MobileButtonHandler::onUpdate() {
  // Without this return the key poll would write 0 over a finger's press.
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

MobileButtonHandler* buttonNamed(std::string_view name) {
  SceneObject* o = Engine::current().findObject(name);
  return o ? o->component<MobileButtonHandler>() : nullptr;
}

}  // namespace openride::controls
