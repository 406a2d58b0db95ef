// A game controller through SDL's controller layer into the input state:
// a virtual controller is plugged in, its sticks, triggers and buttons move,
// and it is pulled out again, all while "the game" polls events.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "core/input/InputState.h"
#include "platform/sdl/SdlGamepads.h"

using namespace openride;
using input::Key;
using input::PadAxis;
using input::PadButton;

namespace {

class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = SdlGamepads::start();
    ASSERT_TRUE(started) << started.message();
    pads = std::move(started.value());
    poll();  // whatever real controllers the machine has come first
    realPads = input.gamepad().connected;
  }
  void TearDown() override {
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    pads.reset();
  }

  // What the window does each frame with the controller events.
  void poll() {
    input.beginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads->handle(e, input);
  }

  // A controller with every axis and button of the standard layout.
  void plugIn() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    poll();
    joystick = SDL_JoystickFromInstanceID(pads->active());
    ASSERT_NE(joystick, nullptr) << "the plugged-in controller was not taken up";
  }
  void axis(SDL_GameControllerAxis a, Sint16 v) {
    SDL_JoystickSetVirtualAxis(joystick, a, v);
    SDL_JoystickUpdate();
    poll();
  }
  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
    SDL_JoystickUpdate();
    poll();
  }

  input::InputState input;
  std::unique_ptr<SdlGamepads> pads;
  bool realPads = false;
  int device = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(GamepadTest, SticksTriggersAndButtonsReachTheInputStateUntilPulledOut) {
  if (realPads) GTEST_SKIP() << "a real controller is plugged in and would be the one in use";
  EXPECT_FALSE(input.gamepad().connected);
  plugIn();
  EXPECT_TRUE(input.gamepad().connected);

  axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);  // stick fully left
  EXPECT_FLOAT_EQ(input.axisRaw("Horizontal"), -1);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);   // pulled towards the rider: down
  EXPECT_FLOAT_EQ(input.gamepad().leftStick().y, -1);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 2000);    // resting a little off centre
  EXPECT_EQ(input.gamepad().leftStick().x, 0);

  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  EXPECT_TRUE(input.key(Key::W)) << "the right trigger throttles";
  EXPECT_TRUE(input.keyDown(Key::W));
  axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  EXPECT_TRUE(input.key(Key::S)) << "the left trigger brakes";

  button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(input.key(Key::Space)) << "South lifts the front";
  button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_TRUE(input.keyUp(Key::Space));
  button(SDL_CONTROLLER_BUTTON_X, true);
  EXPECT_TRUE(input.keyDown(Key::R)) << "West puts the bike back";

  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  device = -1;
  poll();
  EXPECT_FALSE(input.gamepad().connected);
  EXPECT_FALSE(input.key(Key::W)) << "a pulled-out pad holds nothing";
  EXPECT_FALSE(input.key(Key::R));
  EXPECT_EQ(pads->active(), -1);

  plugIn();  // and back in while running
  EXPECT_TRUE(input.gamepad().connected);
}

TEST(PadAxisValueTest, SticksAreFlippedToYUpAndTriggersReadFromZero) {
  struct Case {
    SDL_GameControllerAxis axis;
    Sint16 raw;
    float value;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, 1},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, -1},
      {SDL_CONTROLLER_AXIS_LEFTY, -32768, 1},      // pushed away: up
      {SDL_CONTROLLER_AXIS_RIGHTX, 7000, 0},       // inside the dead zone
      {SDL_CONTROLLER_AXIS_LEFTX, (7849 + 32767) / 2, 0.5f},  // half way past it
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, 0},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(padAxisValue(c.axis, c.raw), c.value, 1e-4f) << c.axis << " " << c.raw;
}

}  // namespace
