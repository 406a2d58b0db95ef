#pragma once
// An older controls component still placed on some bikes: it only takes the
// bike controller, sets the frame-rate target and keeps a steering speed.
#include "core/scene/Component.h"

#include "core/gui/FloatingJoystick.h"
#include "game/bike/fisicaBIKES.h"
#include "game/controls/MobileButtonHandler.h"

namespace openride::controls {

class MobileController : public Component {
 public:
  OPENRIDE_COMPONENT(MobileController)

  Ref<gui::FloatingJoystick> joystick;
  float joystickDebug = 0;
  /// Steering speed the options' sensitivity slider sets (no unit: a scale).
  float steerSpeed = 1;
  float steer = 0;
  /// The bike controller on the same object (set-up).
  Ref<bike::fisicaBIKES> Controladordamoto;
  Ref<MobileButtonHandler> forward;
  Ref<MobileButtonHandler> backward;
  Ref<MobileButtonHandler> left;
  Ref<MobileButtonHandler> right;
  Ref<MobileButtonHandler> wheelie;

  /// Frames per second asked for at set-up.
  static constexpr int kTargetFrameRate = 60;

  template <class F>
  void describe(F& f) {
    f("joystick", joystick);
    f("steerSpeed", steerSpeed);
    f("forward", forward);
    f("backward", backward);
    f("left", left);
    f("right", right);
    f("wheelie", wheelie);
  }

  void onCreate() override;
  void onStart() override;
  void DefinirSensibilidade(float valor) { steerSpeed = valor; }
  /// The axis follow rule with target 2 x `instruction` over the unscaled frame time.
  float MobileInput(int instruction, float& axis, float sensitivity, float gravity, bool isRaw);
};

}  // namespace openride::controls
