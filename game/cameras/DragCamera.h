#pragma once
// Turns the workshop's orbit camera with a one-finger drag across the middle
// third of the screen; touches at the sides belong to the menus there.
#include <optional>

#include "core/scene/Component.h"

namespace openride::cameras {

class DragCamera : public Component {
 public:
  OPENRIDE_COMPONENT(DragCamera)

  /// The first touch's x (pixels) at the previous step; empty when no finger was down.
  std::optional<float> lastX;
  /// Rig axis value per pixel of drag.
  static constexpr float kAxisPerPixel = 0.3f;

  void onPhysicsStep() override;
  /// One step with the first touch's x (nothing when no finger is down) on a screen `width` pixels wide.
  /// Returns the value for the orbit rig's horizontal axis when this step turns it.
  std::optional<float> step(std::optional<float> touchX, int width);
};

}  // namespace openride::cameras
