/*
 * Registers the interface's component types in one call, so a caller needs neither the element
 * headers nor the list of types. Each type is a separate template instantiation, so a new element
 * needs its header included here and a line of its own below.
 */
#include "core/gui/GuiComponents.h"

#include "core/gui/Button.h"
#include "core/gui/Canvas.h"
#include "core/gui/ColorPicker.h"
#include "core/gui/Dropdown.h"
#include "core/gui/FloatingJoystick.h"
#include "core/gui/Image.h"
#include "core/gui/RectLayout.h"
#include "core/gui/ScrollList.h"
#include "core/gui/Slider.h"
#include "core/gui/Text.h"
#include "core/gui/TextInput.h"
#include "core/gui/Toggle.h"
#include "core/reflect/ComponentRegistry.h"

namespace openride::gui {

void registerGuiComponents() {
  registerComponent<Canvas>();
  registerComponent<RectLayout>();
  registerComponent<Image>();
  registerComponent<Text>();
  registerComponent<Button>();
  registerComponent<Toggle>();
  registerComponent<Slider>();
  registerComponent<Dropdown>();
  registerComponent<TextInput>();
  registerComponent<ScrollList>();
  registerComponent<FloatingJoystick>();
  registerComponent<ColorPicker>();
}

}  // namespace openride::gui
