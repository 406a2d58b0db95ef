#pragma once
// One on-screen drive button. While a pointer holds it, it reads `direction`
// and its keyboard keys are ignored; otherwise either key holds it.
#include <string_view>

#include "core/scene/Component.h"
#include "game/controls/KeyBinding.h"
#include "game/controls/PointerListeners.h"

namespace openride::controls {

class MobileButtonHandler : public Component {
 public:
  OPENRIDE_COMPONENT(MobileButtonHandler)

  /// Current value: `direction` while held, else 0.
  int buttonPressed = 0;
  /// Value while held: 1 for throttle, steer-right and wheelie, -1 for brake and steer-left.
  int direction = 0;
  /// Keyboard key that also holds the button.
  KeyBinding buttonPress;
  /// A second key for the same button (arrows beside W A S D); unset for most buttons.
  KeyBinding alternateButtonPress;
  /// True while a pointer holds the button; the key is then not polled.
  bool stop = false;

  template <class F>
  void describe(F& f) {
    f("direction", direction);
    f("buttonPress", buttonPress);
    f("alternateButtonPress", alternateButtonPress);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;
  /// A pointer went down on / came up from the button.
  void OnPointerDown();
  void OnPointerUp();
  /// One of the button's keys is held (whether or not the button is shown).
  bool keyHeld() const { return buttonPress.held() || alternateButtonPress.held(); }

 private:
  PointerListeners pointer_;
};

/// The button on the scene object named `name`, or null. A bike placed from a
/// template cannot point at the scene's canvas, so its components take the
/// buttons the scene names for them.
MobileButtonHandler* buttonNamed(std::string_view name);

}  // namespace openride::controls
