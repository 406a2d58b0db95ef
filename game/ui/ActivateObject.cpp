/*
 * Subscribes a toggle to a button's click at the start and removes it on destruction.
 */
#include "game/ui/ActivateObject.h"

namespace openride::ui {

void ActivateObject::onStart() {
  if (!requireFields({{"button", button}})) return;
  listener_ = button->onClick.addListener([this] { ToggleObjectActivation(); });
}

void ActivateObject::onDestroy() {
  // listener_ stays 0 when onStart returned early, so there is nothing to remove.
  if (button && listener_) button->onClick.removeListener(listener_);
}

void ActivateObject::ToggleObjectActivation() {
  isObjectActive = !isObjectActive;
  if (objectToActivate) objectToActivate->setActive(isObjectActive);
}

}  // namespace openride::ui
