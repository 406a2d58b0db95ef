#include "game/cameras/LookInput.h"

#include "core/gui/GuiSystem.h"
#include "core/input/Input.h"

namespace openride::cameras {

Vec2 readLookAxes() {
  // A mouse drag that an interface element took (the joystick, a drive
  // button) is that element's; only a drag across the open view turns it.
  if (gui::GuiSystem* gui = gui::GuiSystem::find(); gui && gui->pointerTarget(0)) return {};
  return {input::Input::axisRaw("Mouse X"), input::Input::axisRaw("Mouse Y")};
}

std::optional<float> firstTouchX() {
  if (input::Input::touchCount() == 0) return std::nullopt;
  return input::Input::touch(0).position.x;
}

int screenWidth() { return input::Screen::width(); }

}  // namespace openride::cameras
