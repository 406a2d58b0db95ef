/*
 * Press and release events from the pointer listeners switch one object off and on; without an
 * object both handlers do nothing.
 */
#include "game/controls/ButtonController.h"

#include "core/log/Log.h"

namespace openride::controls {

void ButtonController::onCreate() {
  pointer_.listen(*this, &ButtonController::OnPointerDown, &ButtonController::OnPointerUp);
}

void ButtonController::onStart() {
  // Listens again only if the attempt in onCreate did not take hold, avoiding a second
  // registration.
  if (!pointer_.listening()) pointer_.listen(*this, &ButtonController::OnPointerDown, &ButtonController::OnPointerUp);
  if (!objectToToggle) log::error("O objectToToggle não foi atribuído ao ButtonController.");
}

void ButtonController::OnPointerDown() {
  if (SceneObject* o = objectToToggle.get()) o->setActive(false);
}

void ButtonController::OnPointerUp() {
  if (SceneObject* o = objectToToggle.get()) o->setActive(true);
}

}  // namespace openride::controls
