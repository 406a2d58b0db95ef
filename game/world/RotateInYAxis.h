#pragma once
// Spins a decorative object about its vertical axis. The angle grows by
// 2π × rotationsPerSecond per second but is taken in degrees, so 1 turns the
// object about 6.28 degrees a second: a slow spin, as the scenes are tuned for.
#include "core/scene/Component.h"

namespace openride::world {

class RotateInYAxis : public Component {
 public:
  OPENRIDE_COMPONENT(RotateInYAxis)

  float rotationsPerSecond = 1;
  /// Current yaw (degrees).
  float angle = 0;

  template <class F>
  void describe(F& f) {
    f("rotationsPerSecond", rotationsPerSecond);
    f("angle", angle);
  }

  void onUpdate() override;
};

}  // namespace openride::world
