#include "game/cameras/LookInput.h"

#include "core/input/Input.h"

namespace openride::cameras {

Vec2 readLookAxes() { return {Input::axisRaw("Mouse X"), Input::axisRaw("Mouse Y")}; }

std::optional<float> firstTouchX() {
  if (Input::touchCount() == 0) return std::nullopt;
  return Input::touch(0).position.x;
}

int screenWidth() { return Screen::width(); }

}  // namespace openride::cameras
