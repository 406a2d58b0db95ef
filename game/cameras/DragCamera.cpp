#include "game/cameras/DragCamera.h"

#include "core/render/FreeLookRig.h"
#include "core/scene/Engine.h"
#include "game/cameras/LookInput.h"

namespace openride::cameras {

void DragCamera::onPhysicsStep() {
  const std::optional<float> axis = step(firstTouchX(), screenWidth());
  if (!axis) return;
  // The rig this turns is the workshop's orbit rig, which the workshop
  // controller switches on only while the local rider is inside.
  for (render::FreeLookRig* rig : Engine::current().findAll<render::FreeLookRig>()) {
    if (rig->isLive()) {
      rig->horizontalAxis = *axis;
      return;
    }
  }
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
