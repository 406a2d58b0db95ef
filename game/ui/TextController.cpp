/*
 * Copies the slider's value to the label on every update, so no change listener is needed.
 */
#include "game/ui/TextController.h"

#include <sstream>

#include "core/gui/Text.h"

namespace openride::ui {

void TextController::onStart() { requireFields({{"slider", slider}}); }

void TextController::onUpdate() {
  if (gui::Text* label = component<gui::Text>()) label->setText(formatValue(slider->value));
}

std::string TextController::formatValue(float value) {
  std::ostringstream out;
  // Default stream formatting: 3 shows as "3", 0.5 as "0.5".
  out << value;
  return out.str();
}

}  // namespace openride::ui
