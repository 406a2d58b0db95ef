/*
 * Translates a pad button into the key it stands for, which InputState compares with the key it is
 * asked about; unlisted buttons give Unknown.
 */
#include "core/input/Gamepad.h"

namespace openride::input {

Key padKey(PadButton button) {
  switch (button) {
    case PadButton::South: return Key::Space;
    case PadButton::West: return Key::R;
    case PadButton::Start: return Key::Escape;
    case PadButton::DPadUp: return Key::Up;
    case PadButton::DPadDown: return Key::Down;
    case PadButton::DPadLeft: return Key::Left;
    case PadButton::DPadRight: return Key::Right;
    default: return Key::Unknown;
  }
}

}  // namespace openride::input
