// The touch controls as the bike controller sees them: which mode starts,
// how each held button moves the axes, and how the joystick steers.
#include <gtest/gtest.h>

#include "tests/game/controls/ControlsFixture.h"

using namespace openride;
using namespace openride::controls;
using namespace openride::controls::testing;

namespace {

using ControlModeTest = ControlsFixture;

// One row of the set-up test. `jm` counts only when `stored` is true, and the one expected flag
// decides both which objects are active and which number is written back.
struct StoredMode {
  const char* what;
  bool stored;        // whether "jm" is stored before the ride
  int jm;
  bool joystickMode;  // expected
};

// ControlsFixture is already a test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class StoredModeTest : public ControlsFixture, public ::testing::WithParamInterface<StoredMode> {};

TEST_P(StoredModeTest, IsAppliedAtSetUp) {
  const StoredMode& c = GetParam();
  // This has to come before startControls(), which runs the frame in which the stored mode is
  // applied.
  if (c.stored) prefs::Preferences::setInt("jm", c.jm);
  ControleCelular& cc = startControls();
  EXPECT_EQ(cc.isJoystick, c.joystickMode);
  EXPECT_EQ(stickObject->isActiveOwn(), c.joystickMode);
  EXPECT_EQ(left->object().isActiveOwn(), !c.joystickMode);
  EXPECT_EQ(right->object().isActiveOwn(), !c.joystickMode);
  EXPECT_EQ(wheelie->object().isActiveOwn(), !c.joystickMode);
  // Throttle, brake and the second throttle are there in both modes.
  EXPECT_TRUE(throttle->object().isActiveOwn());
  EXPECT_TRUE(brake->object().isActiveOwn());
  EXPECT_TRUE(throttle2->object().isActiveOwn());
  // The mode in force is stored even when nothing valid was there: no value becomes 1, and 7
  // becomes 0. The fallback of -1 tells a missing key from a stored 0.
  EXPECT_EQ(prefs::Preferences::getInt("jm", -1), c.joystickMode ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Controls, StoredModeTest,
                         ::testing::Values(StoredMode{"nothing stored: joystick", false, 0, true},
                                           StoredMode{"jm 1: joystick", true, 1, true},
                                           StoredMode{"jm 0: buttons", true, 0, false},
                                           StoredMode{"any other value: buttons", true, 7, false}));

TEST_F(ControlModeTest, ChangingTheModeFromTheOptionsStoresIt) {
  ControleCelular& cc = startControls();
  // No frame runs between either call and its checks, so the objects and the stored value must
  // change within the call itself.
  cc.ChangeControllerMode(false);
  EXPECT_FALSE(stickObject->isActiveOwn());
  EXPECT_TRUE(left->object().isActiveOwn());
  EXPECT_EQ(prefs::Preferences::getInt("jm", -1), 0);
  cc.ChangeControllerMode(true);
  EXPECT_TRUE(stickObject->isActiveOwn());
  EXPECT_FALSE(wheelie->object().isActiveOwn());
  EXPECT_EQ(prefs::Preferences::getInt("jm", -1), 1);
}

TEST_F(ControlModeTest, WithoutTheLocalRidersBikeAtSetUpTheSceneIsLeftAsItIs) {
  prefs::Preferences::setInt("jm", 1);
  // The stored 1 would select the joystick, but with no Owner it is not applied: the flag stays
  // false, and the stick and the buttons all stay active as the fixture made them.
  ControleCelular& cc = startControls(/*owner=*/false);
  EXPECT_FALSE(cc.isJoystick);  // button axes
  EXPECT_TRUE(stickObject->isActiveOwn());
  EXPECT_TRUE(left->object().isActiveOwn());
  // The buttons the template could not point at are found by their names.
  EXPECT_EQ(cc.forward.get(), throttle);
  EXPECT_EQ(cc.wheelie.get(), wheelie);
  // Despite its name, wheelie1 is the second throttle, not another wheelie button.
  EXPECT_EQ(cc.wheelie1.get(), throttle2);
  EXPECT_EQ(cc.backward.get(), brake);
  EXPECT_EQ(cc.joystick.get(), stick);
}

class ButtonModeTest : public ControlsFixture {
 protected:
  // The order matters: the base creates the preferences, the buttons and the bike, then the mode
  // is stored, and only then do the controls start and read it.
  void SetUp() override {
    ControlsFixture::SetUp();
    prefs::Preferences::setInt("jm", 0);
    startControls();
  }
};

TEST_F(ButtonModeTest, ThrottleRisesAtTwicePerSecondAndFallsAtOnePerSecond) {
  press(*throttle);
  engine.runFrame(kFrame);
  EXPECT_FLOAT_EQ(bike->rawCustomAccelerationAxis.value(), 2);  // at once
  // With the frame above this makes 15 frames, 0.25 s. Another 30 would carry the axis to 1.5 if
  // it were not held at 1.
  engine.runFrames(14, kFrame);
  EXPECT_NEAR(bike->customAccelerationAxis, 0.5f, 1e-4f);       // 0.25 s x 2 per second
  engine.runFrames(30, kFrame);
  EXPECT_FLOAT_EQ(bike->customAccelerationAxis, 1);             // never past its end
  lift(*throttle);
  engine.runFrames(15, kFrame);
  EXPECT_FLOAT_EQ(bike->rawCustomAccelerationAxis.value(), 0);
  EXPECT_NEAR(bike->customAccelerationAxis, 0.75f, 1e-4f);      // falls by 1 per second
}

TEST_F(ButtonModeTest, HeldButtonsCombineIntoTheRawReading) {
  struct Case {
    const char* what;
    std::vector<MobileButtonHandler*> held;
    float raw;
  };
  // The raw reading is twice the sum of the held throttle and brake directions: -1 gives -2, 1 - 1
  // gives 0 and 1 + 1 gives 4. The wheelie button also has direction 1 but is left out of the sum.
  const Case cases[] = {
      {"brake", {brake}, -2},
      {"throttle and brake cancel", {throttle, brake}, 0},
      {"both throttles", {throttle, throttle2}, 4},
      {"second throttle alone", {throttle2}, 2},
      {"wheelie button is not throttle", {wheelie}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto* b : c.held) press(*b);
    engine.runFrame(kFrame);
    EXPECT_FLOAT_EQ(bike->rawCustomAccelerationAxis.value(), c.raw);
    for (auto* b : c.held) lift(*b);
    // Two seconds with nothing held: even a full axis, falling by 1 per second, is back at 0
    // before the next case.
    engine.runFrames(120, kFrame);
  }
}

TEST_F(ButtonModeTest, OpposingInputsLetTheAxesReturnAtTheGravityRate) {
  bike->customAccelerationAxis = 0.5f;
  press(*throttle);
  press(*brake);
  // The first number is the sensitivity, the second the gravity. Left and right cancel, so only
  // the gravity acts: 0.1 s at 2 per second takes 0.2 off the size of each axis, from 0.8 to 0.6
  // and from -0.8 to -0.6. Acceleration uses its own rate of 1 and goes from 0.5 to 0.4.
  bike->steerControls = {3, 2};
  bike->customSteerAxis = 0.8f;
  bike->customLeanAxis = -0.8f;
  press(*left);
  press(*right);
  engine.runFrames(6, kFrame);  // 0.1 s
  EXPECT_NEAR(bike->customAccelerationAxis, 0.4f, 1e-4f);
  EXPECT_NEAR(bike->customSteerAxis, 0.6f, 1e-4f);   // gravity 2 per second
  EXPECT_NEAR(bike->customLeanAxis.value(), -0.6f, 1e-4f);
}

TEST_F(ButtonModeTest, SteeringAndLeanFollowTheBikesSteeringSensitivity) {
  bike->steerControls = {3, 1};
  press(*left);
  engine.runFrames(6, kFrame);
  // Target 2 x -1 at 3 per second for 0.1 s: -0.6.
  EXPECT_NEAR(bike->customSteerAxis, -0.6f, 1e-4f);
  EXPECT_NEAR(bike->customLeanAxis.value(), -0.6f, 1e-4f);
  EXPECT_FALSE(bike->wheelieInput);
  // Left is still held here, so the wheelie flag has to follow its own button while the bike is
  // steering.
  press(*wheelie);
  engine.runFrame(kFrame);
  EXPECT_TRUE(bike->wheelieInput);
  lift(*wheelie);
  engine.runFrame(kFrame);
  EXPECT_FALSE(bike->wheelieInput);
}

TEST_F(ButtonModeTest, AKeyHoldsItsButtonUntilAFingerTakesIt) {
  input.setKey(input::Key::W, true);
  engine.runFrame(kFrame);
  // buttonPressed carries the direction of the button, not a plain flag: 1 for the throttle here,
  // and -1 for the brake further down.
  EXPECT_EQ(throttle->buttonPressed, 1);
  press(*throttle);
  input.setKey(input::Key::W, false);  // the key is not polled while the finger holds the button
  engine.runFrames(3, kFrame);
  EXPECT_EQ(throttle->buttonPressed, 1);
  EXPECT_TRUE(throttle->stop);
  // The lift clears the button at once, with no frame in between, and W is already up, so nothing
  // takes the hold over.
  lift(*throttle);
  EXPECT_EQ(throttle->buttonPressed, 0);
  input.setKey(input::Key::S, true);  // the brake's key, while the throttle's finger is gone
  engine.runFrame(kFrame);
  EXPECT_EQ(throttle->buttonPressed, 0);
  EXPECT_EQ(brake->buttonPressed, -1);
  EXPECT_FLOAT_EQ(bike->rawCustomAccelerationAxis.value(), -2);
}

TEST_F(ButtonModeTest, AnAlternateKeyHoldsTheSameButton) {
  // The key is bound after the set-up frame has run, so the handler must look at its bindings
  // while running and not just once at the start.
  throttle->alternateButtonPress.key = input::Key::Up;
  input.setKey(input::Key::Up, true);
  engine.runFrame(kFrame);
  EXPECT_EQ(throttle->buttonPressed, 1);
  input.setKey(input::Key::Up, false);
  engine.runFrame(kFrame);
  EXPECT_EQ(throttle->buttonPressed, 0);
}

// No mode is stored, so these tests rely on the joystick being the default. If that ever changes,
// the fatal check in SetUp stops each test before its body runs.
class JoystickModeTest : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    startControls();
    ASSERT_TRUE(controls->isJoystick);
  }
};

TEST_F(JoystickModeTest, FullyRightEachFrameCoversOneTwentyFourthOfTheRemainingWay) {
  holdStick(1, 0);
  float expected = 0;
  for (int frame = 0; frame < 5; ++frame) {
    engine.runFrame(kFrame);
    // The same blend as the code under test: 1/24 = 0.0417 after one frame, 0.0816 after two and
    // about 0.192 after five. It nears 1 by ever smaller steps.
    expected += (1 - expected) / 24;
    EXPECT_NEAR(bike->customSteerAxis, expected, 1e-5f);
    EXPECT_NEAR(bike->customLeanAxis.value(), expected, 1e-5f);
  }
}

TEST_F(JoystickModeTest, PullingDownPastHalfwayLiftsTheFront) {
  struct Case {
    float vertical;
    bool wheelie;
  };
  // The limit is strict, so exactly -0.5 does not lift. The order makes the flag switch on, off
  // and on again while the stick stays held from case to case.
  for (const Case& c : {Case{-0.6f, true}, Case{-0.5f, false}, Case{0.9f, false}, Case{-1.0f, true}}) {
    holdStick(0, c.vertical);
    engine.runFrame(kFrame);
    EXPECT_EQ(bike->wheelieInput, c.wheelie) << "vertical " << c.vertical;
  }
}

TEST_F(JoystickModeTest, ThrottleAndBrakeStayButtonsAndTheSecondThrottleDoesNotCount) {
  // The second throttle stays held to the end of the test. If it counted, the raw reading below
  // would be 4, as in button mode, instead of 2.
  press(*throttle2);
  engine.runFrame(kFrame);
  EXPECT_FLOAT_EQ(bike->rawCustomAccelerationAxis.value(), 0);
  press(*throttle);
  engine.runFrames(6, kFrame);
  EXPECT_FLOAT_EQ(bike->rawCustomAccelerationAxis.value(), 2);
  EXPECT_NEAR(bike->customAccelerationAxis, 0.2f, 1e-4f);
}

// On a desktop nothing holds the on-screen stick: the steering keys, the
// wheelie button's key and the pad's left stick stand in for it.
TEST_F(JoystickModeTest, KeysAndThePadStandInForTheStickWhenNoFingerHoldsIt) {
  struct Case {
    const char* what;
    std::vector<input::Key> keys;
    Vec2 padStick;
    float steer;   // where steering and lean head
    bool wheelie;
  };
  const Case cases[] = {
      {"A steers left", {input::Key::A}, {}, -1, false},
      {"the right arrow steers right", {input::Key::Right}, {}, 1, false},
      {"left and right cancel", {input::Key::A, input::Key::D}, {}, 0, false},
      {"the wheelie button's key pulls the stick down", {input::Key::Space}, {}, 0, true},
      {"half a push of the pad's stick steers half way", {}, {0.5f, 0}, 0.5f, false},
      {"the pad's stick pulled down lifts the front", {}, {0, -0.8f}, 0, true},
      {"a key and the pad's stick add up, within the stick's range", {input::Key::D}, {0.5f, 0}, 1, false},
  };
  input.setGamepadConnected(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (input::Key k : c.keys) input.setKey(k, true);
    // Both axes are written in each case, so a case without a pad push sets them back to 0 and
    // inherits nothing from the one before.
    input.setPadAxis(input::PadAxis::LeftX, c.padStick.x);
    input.setPadAxis(input::PadAxis::LeftY, c.padStick.y);
    // The steering is not reset between cases and may start as far as 2 from its target. At 1/24
    // of the remaining way per frame, 300 frames leave less than 0.00001 of that, well inside the
    // tolerance.
    engine.runFrames(300, kFrame);  // 5 s: the blend has arrived
    EXPECT_NEAR(bike->customSteerAxis, c.steer, 1e-3f);
    EXPECT_NEAR(bike->customLeanAxis.value(), c.steer, 1e-3f);
    EXPECT_EQ(bike->wheelieInput, c.wheelie);
    for (input::Key k : c.keys) input.setKey(k, false);
  }
}

TEST_F(JoystickModeTest, AFingerOnTheStickOverridesTheKeys) {
  input.setKey(input::Key::A, true);
  input.setKey(input::Key::Space, true);
  // The finger points right and level while the keys ask for left and a wheelie. If the two were
  // added, the steering would settle at 0; reaching 1 with no wheelie shows that the keys are
  // ignored.
  holdStick(1, 0);
  engine.runFrames(300, kFrame);
  EXPECT_NEAR(bike->customSteerAxis, 1, 1e-3f);
  EXPECT_FALSE(bike->wheelieInput);
  // The keys are not pressed again: they count as soon as the stick is free because they are still
  // down. The steering then crosses the full range from 1 to -1.
  stick->pointerUp(gui::PointerData{});  // the finger goes: the keys take over
  engine.runFrames(300, kFrame);
  EXPECT_NEAR(bike->customSteerAxis, -1, 1e-3f);
  EXPECT_TRUE(bike->wheelieInput);
}

}  // namespace
