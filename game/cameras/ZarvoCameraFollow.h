#pragma once
// A plain smoothed follow camera: sits behind and above its target along the
// target's heading, closing a fixed fraction of the gap every frame.
#include "core/scene/Component.h"
#include "core/scene/Transform.h"

namespace openride::cameras {

class ZarvoCameraFollow : public Component {
 public:
  OPENRIDE_COMPONENT(ZarvoCameraFollow)

  /// What to follow; without one the camera stays where it is.
  Ref<Transform> target;
  /// Fraction of the remaining way covered each frame (0..1).
  float smoothSpeed = 0.125f;
  /// Distance behind the target (m, before `scale`).
  float distance = 5;
  /// Height above the target (m).
  float height = 2;
  /// Kept for the scene files; the follow does not turn on its own.
  float rotationSpeed = 2;
  /// Height of the look point above the target (m).
  float lookAtHeight = 1;
  /// Scales the distance and the camera object's own scale.
  float scale = 1;

  template <class F>
  void describe(F& f) {
    f("target", target);
    f("smoothSpeed", smoothSpeed);
    f("distance", distance);
    f("height", height);
    f("rotationSpeed", rotationSpeed);
    f("lookAtHeight", lookAtHeight);
    f("scale", scale);
  }

  void onLateUpdate() override;
};

}  // namespace openride::cameras
