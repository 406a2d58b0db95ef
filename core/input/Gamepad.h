#pragma once
// A game controller as the game sees it: two sticks, two triggers and the
// usual buttons, named by where they sit rather than by what they print.
// The platform writes it into the InputState; the left stick stands in for
// the on-screen joystick and the buttons hold the keys of the rider's
// screen buttons (see padKey).
#include <array>
#include <cstddef>

#include "core/input/Key.h"
#include "core/math/Vec2.h"

namespace openride::input {

enum class PadButton {
  South, East, West, North,        // the four face buttons
  LeftShoulder, RightShoulder,
  Back, Start,
  LeftStickPress, RightStickPress,
  DPadUp, DPadDown, DPadLeft, DPadRight,
  Count,
};

enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

struct Gamepad {
  /// A controller is plugged in; every reading is neutral otherwise.
  bool connected = false;
  /// Sticks in -1..1, x right and y up; triggers in 0..1.
  std::array<float, static_cast<std::size_t>(PadAxis::Count)> axes{};
  std::array<bool, static_cast<std::size_t>(PadButton::Count)> buttons{};

  float axis(PadAxis a) const { return axes[static_cast<std::size_t>(a)]; }
  bool button(PadButton b) const { return buttons[static_cast<std::size_t>(b)]; }
  Vec2 leftStick() const { return {axis(PadAxis::LeftX), axis(PadAxis::LeftY)}; }
};

/// The key a pad button holds while pressed (Unknown: none): throttle and
/// brake on the triggers, the wheelie on South, the reset on West, the menu
/// on Start, arrows on the D-pad.
Key padKey(PadButton button);
/// A trigger pressed further than this holds its key.
constexpr float kTriggerPressed = 0.5f;
/// The left stick pushed further than this to a side holds that side's arrow,
/// so that it steers the steering buttons too.
constexpr float kStickPushed = 0.5f;

}  // namespace openride::input
