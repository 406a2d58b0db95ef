#pragma once
#include <SDL2/SDL_keycode.h>

#include "core/input/Key.h"

namespace openride {

/// Our key for an SDL key code; Unknown for keys the game has no name for.
input::Key keyFromSdl(SDL_Keycode code);

}  // namespace openride
