/*
 * Counts presses and releases even while the button is not interactable; that flag only holds back
 * the events.
 */
#include "core/gui/Button.h"

namespace openride::gui {

void Button::pointerDown(const PointerData&) {
  ++pressCount_;
  if (interactable) onPointerDown.invoke();
}

void Button::pointerUp(const PointerData&) {
  if (pressCount_ > 0) --pressCount_;
  if (interactable) onPointerUp.invoke();
}

void Button::pointerClick(const PointerData&) {
  if (interactable) onClick.invoke();
}

}  // namespace openride::gui
