#pragma once
// Game controllers through SDL's game controller layer: one controller at a
// time drives the InputState's pad (the first plugged in; when it goes, the
// next one still plugged in). Plugging in and pulling out are seen while the
// game runs.
#include <SDL2/SDL.h>

#include <memory>

#include "core/input/InputState.h"
#include "core/time/Result.h"

namespace openride {

class SdlGamepads {
 public:
  /// Starts SDL's controller layer; the error says why there are no controllers.
  static Result<std::unique_ptr<SdlGamepads>> start();
  ~SdlGamepads();
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  /// Takes a controller event into `input`; false for any other event.
  bool handle(const SDL_Event& event, input::InputState& input);
  /// The instance id of the controller in use, or -1.
  SDL_JoystickID active() const { return activeId_; }

 private:
  SdlGamepads() = default;
  void open(int deviceIndex, input::InputState& input);
  void closeActive(input::InputState& input);

  SDL_GameController* controller_ = nullptr;
  SDL_JoystickID activeId_ = -1;
};

/// A stick reading from SDL's -32768..32767 (y down) to -1..1 (y up), with the
/// rest position's wobble read as 0; triggers from 0..32767 to 0..1.
float padAxisValue(SDL_GameControllerAxis axis, Sint16 raw);

}  // namespace openride
