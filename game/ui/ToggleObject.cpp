/*
 * Keeps the wanted state in a flag and applies it at start and after each flip.
 */
#include "game/ui/ToggleObject.h"

namespace openride::ui {

void ToggleObject::onStart() {
  toggle = StartActive;
  show();
}

void ToggleObject::Toggle() {
  toggle = !toggle;
  show();
}

void ToggleObject::show() {
  if (Object2Toggle) Object2Toggle->setActive(toggle);
}

}  // namespace openride::ui
