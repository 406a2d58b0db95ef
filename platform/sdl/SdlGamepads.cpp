/*
 * Turns SDL's game controller events into the pad state of an InputState, for one controller at a
 * time. start() brings SDL's controller layer up and the destructor shuts it down; in between,
 * handle() takes the events, opening and closing controllers and passing on axis and button
 * changes. controller_ and activeId_ are set and cleared together, and activeId_ decides whose
 * events count. Axis readings go through padAxisValue() on their way, so the InputState gets no
 * raw SDL numbers.
 */
#include "platform/sdl/SdlGamepads.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/log/Log.h"

namespace openride {

namespace {

// 7849 of 32767: the dead zone SDL's own documentation suggests for a
// worn stick, which rests anywhere within it.
constexpr float kStickDeadZone = 7849.0f / 32767.0f;

// A code without a case gives Count, which handle() passes on to setPadAxis() without a test of
// its own.
input::PadAxis padAxis(Uint8 a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: return input::PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return input::PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return input::PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return input::PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return input::PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return input::PadAxis::RightTrigger;
    default: return input::PadAxis::Count;
  }
}

input::PadButton padButton(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return input::PadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return input::PadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return input::PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return input::PadButton::North;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return input::PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return input::PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_BACK: return input::PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return input::PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return input::PadButton::LeftStickPress;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return input::PadButton::RightStickPress;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return input::PadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return input::PadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return input::PadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return input::PadButton::DPadRight;
    default: return input::PadButton::Count;
  }
}

}  // namespace

// For example, 20000 on the left stick's x axis is 0.610 of full travel; less the dead zone of
// 0.240 and divided by the remaining 0.760, it gives about 0.49. The same reading on a y axis
// gives -0.49.
float padAxisValue(SDL_GameControllerAxis axis, Sint16 raw) {
  if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
    return std::clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f);
  // The negative end reaches one step further than the positive one: -32768 / 32767 is just below
  // -1, so it needs the clamp.
  float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
  const float magnitude = std::abs(v);
  // Each axis is tested alone, so a stick pushed almost straight up reads exactly 0 sideways.
  if (magnitude <= kStickDeadZone) return 0;
  // Past the dead zone the reading starts again from 0, so there is no jump.
  return std::copysign((magnitude - kStickDeadZone) / (1 - kStickDeadZone), v);
}

Result<std::unique_ptr<SdlGamepads>> SdlGamepads::start() {
  using R = Result<std::unique_ptr<SdlGamepads>>;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    return R::failure("gamepad", std::string("gamepad: no game controllers: ") + SDL_GetError());
  // The object is made only once the subsystem runs, so the destructor's SDL_QuitSubSystem() has a
  // successful start to match.
  return std::unique_ptr<SdlGamepads>(new SdlGamepads());
}

SdlGamepads::~SdlGamepads() {
  // The controller belongs to the subsystem, so it is closed before that shuts down.
  if (controller_) SDL_GameControllerClose(controller_);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::open(int deviceIndex, input::InputState& input) {
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    // controller_ stays null here, so a later plug-in event, or the next turn of the loop in
    // handle(), can try another device.
    log::warn("gamepad: cannot open controller ", deviceIndex, ": ", SDL_GetError());
    return;
  }
  controller_ = c;
  // A device index is only a place in SDL's current list and shifts as devices come and go. The
  // instance id stays with the controller, and the later events carry it.
  activeId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  input.setGamepadConnected(true);
  log::info("gamepad: ", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "controller", " plugged in");
}

void SdlGamepads::closeActive(input::InputState& input) {
  if (controller_) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  activeId_ = -1;
  input.setGamepadConnected(false);
}

bool SdlGamepads::handle(const SDL_Event& e, input::InputState& input) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // In this event `which` is a device index; in the removed, axis and button events it is an
      // instance id.
      if (!controller_) open(e.cdevice.which, input);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (e.cdevice.which != activeId_) return true;
      log::info("gamepad: controller pulled out");
      closeActive(input);
      // Another controller still plugged in takes over.
      for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
        // The controller just pulled out is skipped by its id in case it is still listed. The loop
        // ends at the first one that opens.
        if (SDL_IsGameController(i) && SDL_JoystickGetDeviceInstanceID(i) != e.cdevice.which) open(i, input);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.which == activeId_) {
        input.setPadAxis(padAxis(e.caxis.axis),
                         padAxisValue(static_cast<SDL_GameControllerAxis>(e.caxis.axis), e.caxis.value));
      }
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Events from a controller not in use change nothing, yet count as handled.
      if (e.cbutton.which == activeId_) input.setPadButton(padButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    default: return false;
  }
}

}  // namespace openride
