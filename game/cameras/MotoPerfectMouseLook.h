#pragma once
// Lets the player turn the riding view by dragging. While the view is being
// turned `movement` is set and the chase camera stops swinging back behind
// the bike; with `autoRotate`, a pause in the drag makes the current view the
// new base.
#include "core/math/Vec2.h"
#include "core/scene/Component.h"

namespace openride::cameras {

class MotoPerfectMouseLook : public Component {
 public:
  OPENRIDE_COMPONENT(MotoPerfectMouseLook)

  /// Accumulated look offset (degrees; x = yaw, y = pitch).
  Vec2 _mouseAbsolute;
  /// Smoothed per-frame movement (degrees).
  Vec2 _smoothMouse;
  /// Total allowed range of the offset per axis (degrees); 360 or more means no limit.
  Vec2 clampInDegrees{360, 180};
  /// Movement scale per axis (degrees per unit of pointer axis).
  Vec2 sensitivity{2, 2};
  /// Smoothing divisor per axis; 1 follows the pointer at once.
  Vec2 smoothing{3, 3};
  /// Base orientation (degrees; x = pitch, y = yaw), taken at set-up and on each rebase.
  Vec2 targetDirection;
  /// Kept for the scene files; no result depends on it.
  Vec2 targetCharacterDirection;
  /// True while the player is turning the view; read by the chase camera.
  bool movement = false;
  /// When the drag stops, adopt the current view as the new base and clear the offset.
  bool autoRotate = false;

  template <class F>
  void describe(F& f) {
    f("clampInDegrees", clampInDegrees);
    f("sensitivity", sensitivity);
    f("smoothing", smoothing);
    f("targetDirection", targetDirection);
    f("targetCharacterDirection", targetCharacterDirection);
    f("autoRotate", autoRotate);
    f("movement", movement);
    f("_mouseAbsolute", _mouseAbsolute);
  }

  void onStart() override;
  void onLateUpdate() override;

  /// One look step with the given unsmoothed pointer movement; the frame update feeds it the input axes.
  void look(Vec2 pointerDelta);
};

}  // namespace openride::cameras
