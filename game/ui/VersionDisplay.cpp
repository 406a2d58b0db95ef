/*
 * Writes the application's version into each label set on the component, once, at start.
 */
#include "game/ui/VersionDisplay.h"

#include "core/input/Application.h"

namespace openride::ui {

void VersionDisplay::onStart() {
  for (Ref<gui::Text>& label : versionTexts) {
    if (label) label->setText("Versão Atual: " + input::Application::version());
  }
}

}  // namespace openride::ui
