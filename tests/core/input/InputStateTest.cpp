// What a game controller and the mouse look like to game code: pad buttons
// and triggers hold the keys of the screen buttons, the left stick is an
// analogue axis, a pulled-out pad lets go of everything, and the mouse moves
// the look axes only while its button is held.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/input/InputState.h"

using namespace openride;
using namespace openride::input;

namespace {

// Holding a control while no pad is connected must do nothing, so each row is tried once unplugged
// and then again plugged in, with press and release in separate frames.
TEST(PadKeysTest, ButtonsAndTriggersHoldTheirKeysWithWentDownAndUp) {
  struct Case {
    const char* what;
    // A plain function pointer, which lambdas without captures convert to. For analogue controls
    // the on and off values lie on either side of the point where the key counts as held, such as
    // 0.7 and 0.3 for the stick.
    void (*hold)(InputState&, bool);
    Key key;
  };
  const Case cases[] = {
      {"South is the wheelie", [](InputState& s, bool on) { s.setPadButton(PadButton::South, on); }, Key::Space},
      {"West is the reset", [](InputState& s, bool on) { s.setPadButton(PadButton::West, on); }, Key::R},
      {"the D-pad's left", [](InputState& s, bool on) { s.setPadButton(PadButton::DPadLeft, on); }, Key::Left},
      {"the right trigger throttles",
       [](InputState& s, bool on) { s.setPadAxis(PadAxis::RightTrigger, on ? 0.8f : 0.1f); }, Key::W},
      {"the left trigger brakes", [](InputState& s, bool on) { s.setPadAxis(PadAxis::LeftTrigger, on ? 1 : 0); },
       Key::S},
      {"the stick pushed right", [](InputState& s, bool on) { s.setPadAxis(PadAxis::LeftX, on ? 0.7f : 0.3f); },
       Key::Right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputState s;
    c.hold(s, true);
    EXPECT_FALSE(s.key(c.key)) << "no pad plugged in: nothing";
    s.setGamepadConnected(true);
    // Starts a fresh frame, so the keyDown below can only come from the hold that follows.
    s.beginFrame();
    c.hold(s, true);
    EXPECT_TRUE(s.key(c.key));
    EXPECT_TRUE(s.keyDown(c.key));
    s.beginFrame();
    c.hold(s, false);
    EXPECT_FALSE(s.key(c.key));
    EXPECT_TRUE(s.keyUp(c.key));
  }
}

TEST(PadKeysTest, TheKeyboardAndThePadHoldTheSameKeyIndependently) {
  InputState s;
  s.setGamepadConnected(true);
  s.setKey(Key::Space, true);
  s.setPadButton(PadButton::South, true);
  s.setKey(Key::Space, false);  // the pad still holds it
  EXPECT_TRUE(s.key(Key::Space));
  // Clears the press from this frame's edges, so the keyUp below is caused by the disconnect
  // alone.
  s.beginFrame();
  s.setGamepadConnected(false);  // pulled out mid-press: let go, once
  EXPECT_FALSE(s.key(Key::Space));
  EXPECT_TRUE(s.keyUp(Key::Space));
  EXPECT_FALSE(s.gamepad().button(PadButton::South));
}

TEST(PadAxesTest, TheLeftStickSteersAnaloguelyBesideTheKeys) {
  struct Case {
    const char* what;
    float stickX, stickY;
    Key key;
    float horizontal, vertical;
  };
  // Stick and key are added, then clamped to -1..1: 0.6 + 1 gives 1, and -0.25 + 1 gives 0.75. In
  // the first row the arrow held by the stick isn't added again, or the result would be 1.
  const Case cases[] = {
      {"half a push: half the axis, though it also holds the arrow", 0.6f, 0, Key::Unknown, 0.6f, 0},
      {"stick and key together stay within the axis", 0.6f, 0, Key::D, 1, 0},
      {"stick against the key", -0.25f, 0, Key::D, 0.75f, 0},
      {"the stick's y is the vertical axis", 0, -0.4f, Key::Unknown, 0, -0.4f},
      {"out of range is clamped", 3, -3, Key::Unknown, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputState s;
    s.setGamepadConnected(true);
    s.setPadAxis(PadAxis::LeftX, c.stickX);
    s.setPadAxis(PadAxis::LeftY, c.stickY);
    s.setKey(c.key, true);
    EXPECT_FLOAT_EQ(s.axisRaw("Horizontal"), c.horizontal);
    EXPECT_FLOAT_EQ(s.axisRaw("Vertical"), c.vertical);
    // The stick is clamped per component, not to a circle: (3, -3) reads as (1, -1).
    EXPECT_EQ(s.gamepad().leftStick(), Vec2(std::clamp(c.stickX, -1.f, 1.f), std::clamp(c.stickY, -1.f, 1.f)));
  }
}

TEST(MouseTest, MovesTheLookAxesOnlyWhileItsButtonIsHeld) {
  InputState s;
  s.addMouseDelta({50, 0});
  s.pointerMove(0, {100, 100});
  EXPECT_EQ(s.axisRaw("Mouse X"), 0) << "hovering";
  EXPECT_EQ(s.touchCount(), 0) << "a hovering mouse is no finger";
  EXPECT_EQ(s.mousePosition(), Vec2(100, 100)) << "but is still somewhere";
  s.pointerPress(0, {100, 100});
  // The axis is a tenth of the movement: 50 gives 5 and -20 gives -2. The 50 sent while hovering
  // isn't saved up, or X would read 10.
  s.addMouseDelta({50, -20});
  EXPECT_FLOAT_EQ(s.axisRaw("Mouse X"), 5);
  EXPECT_FLOAT_EQ(s.axisRaw("Mouse Y"), -2);
  s.beginFrame();
  s.pointerRelease(0, {150, 80});
  // Movement after the release is ignored, just like the hovering movement before the press.
  s.addMouseDelta({50, 0});
  EXPECT_EQ(s.axisRaw("Mouse X"), 0) << "released";
}

}  // namespace
