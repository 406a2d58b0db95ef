#pragma once
// The rider's on-screen controls: reads the drive buttons and the floating
// joystick every frame and writes the bike controller's input axes. Two
// modes: buttons steer and lift the front, or the joystick steers, leans and
// (pulled down) lifts the front; throttle and brake are buttons in both.
// While no finger holds the joystick, the steering keys, the wheelie key and
// a game controller's left stick stand in for it, so a desktop rides in
// joystick mode too.
// Lives on the owner's copy of the bike only, since only the owner may write
// the replicated axes.
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

#include "core/gui/FloatingJoystick.h"
#include "game/bike/fisicaBIKES.h"
#include "game/controls/MobileButtonHandler.h"

namespace openride::controls {

class ControleCelular : public Component {
 public:
  OPENRIDE_COMPONENT(ControleCelular)

  /// The bike controller on the same object, or the nearest one above it (set-up).
  Ref<bike::fisicaBIKES> Controladordamoto;
  /// Throttle button.
  Ref<MobileButtonHandler> forward;
  /// Brake button, found by tag "Backward" at set-up.
  Ref<MobileButtonHandler> backward;
  /// Steer-left button, found by tag "Left" at set-up.
  Ref<MobileButtonHandler> left;
  /// Steer-right button, found by tag "Right" at set-up.
  Ref<MobileButtonHandler> right;
  /// Wheelie button (button mode).
  Ref<MobileButtonHandler> wheelie;
  /// Second throttle button, counted as throttle in button mode.
  Ref<MobileButtonHandler> wheelie1;
  /// The on-screen joystick (first found at set-up).
  Ref<gui::FloatingJoystick> joystick;
  /// True in joystick mode.
  bool isJoystick = false;

  /// Names of the buttons looked up when `forward`, `wheelie` or `wheelie1` is not set.
  static constexpr const char* kThrottleButton = "Throttle";
  static constexpr const char* kWheelieButton = "Wheelie";
  static constexpr const char* kSecondThrottleButton = "Throttle2";

  template <class F>
  void describe(F& f) {
    f("forward", forward);
    f("wheelie", wheelie);
    f("wheelie1", wheelie1);
    f("isJoystick", isJoystick);
  }

  void onStart() override;
  void onUpdate() override;

  /// True for joystick mode. Shows the joystick or the steering and wheelie
  /// buttons accordingly and stores the choice under "jm".
  void ChangeControllerMode(bool mode);
  /// The axis follow rule with target 2 x `instruction` (a sum of button
  /// values) over this frame's delta; stores into `axis` and returns it.
  float MobileInput(int instruction, float& axis, float sensitivity, float gravity, bool isRaw);

 private:
  /// The finger's offset on the on-screen stick, or the keyboard's and the pad's stand-in for it.
  Vec2 stickReading() const;
  void joystickFrame(bike::fisicaBIKES& bike, float dt);
  void buttonFrame(bike::fisicaBIKES& bike, float dt);
};

/// Value of a button, 0 when the button is absent.
int pressedValue(const Ref<MobileButtonHandler>& button);

}  // namespace openride::controls
