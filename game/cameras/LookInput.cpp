#include "game/cameras/LookInput.h"

#include "core/input/Input.h"

namespace openride::cameras {

Vec2 readLookAxes() { return {input::Input::axisRaw("Mouse X"), input::Input::axisRaw("Mouse Y")}; }

std::optional<float> firstTouchX() {
  if (input::Input::touchCount() == 0) return std::nullopt;
  return input::Input::touch(0).position.x;
}

int screenWidth() { return input::Screen::width(); }

}  // namespace openride::cameras
