/*
 * Translates SDL key codes into the game's keys, the letters, digits and function keys by their
 * offset within a run and the others one by one.
 */
#include "platform/sdl/SdlKeys.h"

namespace openride {

input::Key keyFromSdl(SDL_Keycode k) {
  // This needs Key to list A to Z in order without gaps, as SDL does: SDLK_c is 2 past SDLK_a and
  // gives A + 2. The two runs below rely on the same.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<input::Key>(static_cast<int>(input::Key::A) + (k - SDLK_a));
  // The keypad's digits have codes of their own, outside this range, and end up as Unknown.
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<input::Key>(static_cast<int>(input::Key::Digit0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<input::Key>(static_cast<int>(input::Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_SPACE: return input::Key::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return input::Key::Enter;
    case SDLK_ESCAPE: return input::Key::Escape;
    case SDLK_TAB: return input::Key::Tab;
    case SDLK_BACKSPACE: return input::Key::Backspace;
    case SDLK_DELETE: return input::Key::Delete;
    case SDLK_INSERT: return input::Key::Insert;
    case SDLK_HOME: return input::Key::Home;
    case SDLK_END: return input::Key::End;
    case SDLK_PAGEUP: return input::Key::PageUp;
    case SDLK_PAGEDOWN: return input::Key::PageDown;
    case SDLK_LEFT: return input::Key::Left;
    case SDLK_RIGHT: return input::Key::Right;
    case SDLK_UP: return input::Key::Up;
    case SDLK_DOWN: return input::Key::Down;
    case SDLK_LSHIFT: return input::Key::LeftShift;
    case SDLK_RSHIFT: return input::Key::RightShift;
    case SDLK_LCTRL: return input::Key::LeftControl;
    case SDLK_RCTRL: return input::Key::RightControl;
    case SDLK_LALT: return input::Key::LeftAlt;
    case SDLK_RALT: return input::Key::RightAlt;
    default: return input::Key::Unknown;
  }
}

}  // namespace openride
