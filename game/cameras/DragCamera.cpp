#include "game/cameras/DragCamera.h"

#include "game/cameras/LookInput.h"

namespace openride::cameras {

void DragCamera::onPhysicsStep() {
  // The workshop controller holds the free-look rig this turns; until it is
  // in the scene the drag is tracked and nothing else moves.
  step(firstTouchX(), screenWidth());
}

std::optional<float> DragCamera::step(std::optional<float> touchX, int width) {
  if (!touchX) {
    lastX.reset();
    return std::nullopt;
  }
  float x = *touchX;
  const int third = width / 3;  // whole pixels, as the band edges are drawn
  if (x < third || x > third * 2) return std::nullopt;
  std::optional<float> axis;
  if (lastX) axis = (x - *lastX) * kAxisPerPixel;
  lastX = x;
  return axis;
}

}  // namespace openride::cameras
