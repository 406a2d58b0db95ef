// The turn signals, hazard and brake light on the real moto: when the lamps
// light, what cancels them, which flag wins, and the brake light following
// the brake button.
#include <gtest/gtest.h>

#include "core/input/InputState.h"
#include "game/controls/ControleCelular.h"
#include "game/controls/MobileButtonHandler.h"
#include "tests/game/bike/BikeWorld.h"
#include "tests/game/vehicle_fx/LampProbe.h"

namespace openride::vehicle_fx::test {
namespace {

using bike::test::BikeWorld;

// Spawns a fresh moto on a ground for each test, with the input state registered as an engine
// service, and watches the bike's signal system. A test calls start() to run the first frame,
// switches signals through the Activate methods, the keys or a brake button, and lets simulated
// time pass. It then compares the flags, the lamp materials and the icon colours. Cancelling is
// checked straight after a press, with no frame in between, while flashing needs runFor: the lamps
// light 0.4 s after the press and change every 0.4 s from there.
class SignalsTest : public ::testing::Test {
 protected:
  SignalsTest() {
    world.ground();
    world.engine.setService<input::InputState>(&input);
    bike = &world.spawn("moto").object();
    signals = bike->component<PiscaAlertaSetasSystem>();
  }
  // Members are destroyed in reverse order, so input goes before world; unregistering it here
  // keeps the engine from holding a pointer to a dead object while it shuts down.
  ~SignalsTest() override { world.engine.setService<input::InputState>(nullptr); }

  // ASSERT macros need a function returning void, so the null check on signals is made here and
  // not in the constructor. Tests that add objects to the scene do so before calling this.
  void start() {
    world.frame();
    ASSERT_NE(signals, nullptr);
    ASSERT_TRUE(signals->started());
  }
  /// Runs frames until `seconds` have passed since the last call (or since the press).
  void runFor(float seconds) { world.run(seconds); }
  // A missing icon records a failure and yields a default Color, so the caller's comparison still
  // runs.
  Color icon(const char* name) {
    for (auto* image : bike->componentsInSubtree<gui::Image>(true))
      if (image->object().name() == name) return image->color;
    ADD_FAILURE() << "no icon " << name;
    return {};
  }

  BikeWorld world;
  input::InputState input;
  SceneObject* bike = nullptr;
  PiscaAlertaSetasSystem* signals = nullptr;
};

TEST_F(SignalsTest, ALeftSignalLightsAfterHalfAPeriodThenAlternates) {
  start();
  EXPECT_EQ(signalLamps(*bike), kDark);
  signals->ActivateSetaEsquerda();
  // Seconds since the press and what the lamps and the left icon show then.
  struct Sample {
    float at;
    SignalLamps lamps;
    bool iconLit;
  };
  // The samples bracket the changes at 0.4, 0.8 and 1.2 s by 0.05 s on each side, which leaves
  // room for the frame step.
  const Sample samples[] = {{0.35f, kDark, false},   {0.45f, kLeftLit, true}, {0.75f, kLeftLit, true},
                            {0.85f, kDark, false},   {1.15f, kDark, false},   {1.25f, kLeftLit, true}};
  float now = 0;
  for (const Sample& s : samples) {
    // The samples count from the press, but runFor takes a duration: going from 0.35 to 0.45 runs
    // 0.1 s.
    runFor(s.at - now);
    now = s.at;
    EXPECT_EQ(signalLamps(*bike), s.lamps) << "at " << s.at << " s";
    EXPECT_EQ(icon("SetaEsquerda"), s.iconLit ? PiscaAlertaSetasSystem::kArrowIconLit
                                              : PiscaAlertaSetasSystem::kIconUnlit) << "at " << s.at << " s";
    EXPECT_EQ(icon("SetaDireita"), PiscaAlertaSetasSystem::kIconUnlit);
  }
  // The last sample, at 1.25 s, leaves the left lamps lit, so this reads the colour of a glowing
  // lamp.
  const Color amber = bike->transform().findDeep("FrontLeftSignal")->object().component<render::MeshRenderer>()
                          ->materials()[0]->emission();
  EXPECT_GT(amber.r, 100.0f) << "the signal's glow is in high-dynamic-range units";
}

TEST_F(SignalsTest, PressingTheSameSignalAgainPutsEverythingOutAtOnce) {
  start();
  signals->ActivateSetaEsquerda();
  runFor(0.5f);
  ASSERT_EQ(signalLamps(*bike), kLeftLit);
  signals->ActivateSetaEsquerda();
  EXPECT_FALSE(signals->left.value());
  EXPECT_EQ(signalLamps(*bike), kDark);
  EXPECT_EQ(icon("SetaEsquerda"), PiscaAlertaSetasSystem::kIconUnlit);
  // A signal still flashing would be 1.5 s past its first press here, inside the lit half from 1.2
  // to 1.6 s, so dark lamps show that it really stopped.
  runFor(1.0f);
  EXPECT_EQ(signalLamps(*bike), kDark) << "a signal switched off stays off";
}

TEST_F(SignalsTest, TheOtherSignalCancelsTheFirstAndStartsItsOwnPhase) {
  start();
  signals->ActivateSetaEsquerda();
  runFor(0.5f);
  signals->ActivateSetaDireita();
  EXPECT_FALSE(signals->left.value());
  EXPECT_TRUE(signals->right.value());
  EXPECT_EQ(signalLamps(*bike), kDark) << "the left lamps go out at once";
  runFor(0.35f);
  EXPECT_EQ(signalLamps(*bike), kDark);
  // This is 0.45 s after the second press, so the right lamps are lit. On the left signal's old
  // phase it would be 0.95 s, in the dark half from 0.8 to 1.2 s.
  runFor(0.1f);
  EXPECT_EQ(signalLamps(*bike), kRightLit);
}

TEST_F(SignalsTest, HazardFlashesBothSidesAndOverridesASignal) {
  start();
  signals->ActivateSetaDireita();
  runFor(0.2f);
  signals->ActivatePiscaAlerta();
  EXPECT_TRUE(signals->piscaAlerta.value());
  EXPECT_FALSE(signals->right.value()) << "at most one of the three is on";
  runFor(0.45f);
  EXPECT_EQ(signalLamps(*bike), kAllLit);
  EXPECT_EQ(icon("PiscaAlerta"), PiscaAlertaSetasSystem::kHazardIconLit);
  EXPECT_EQ(icon("SetaEsquerda"), PiscaAlertaSetasSystem::kArrowIconLit);
  EXPECT_EQ(icon("SetaDireita"), PiscaAlertaSetasSystem::kArrowIconLit);
  // Now 0.85 s after the hazard press, just past the change at 0.8 s.
  runFor(0.4f);
  EXPECT_EQ(signalLamps(*bike), kDark);
  EXPECT_EQ(icon("PiscaAlerta"), PiscaAlertaSetasSystem::kIconUnlit);
  signals->ActivateSetaEsquerda();
  EXPECT_FALSE(signals->piscaAlerta.value()) << "a signal cancels the hazard too";
  EXPECT_TRUE(signals->left.value());
}

TEST_F(SignalsTest, TheKeysSwitchTheSignalsOnTheRidersBike) {
  start();
  struct Press {
    input::Key key;
    bool left, right, hazard;
  };
  // The rows build on each other: E must cancel the left signal that Q set, the first H the right
  // one, and the second H switches the hazard off again.
  const Press presses[] = {{input::Key::Q, true, false, false},
                           {input::Key::E, false, true, false},
                           {input::Key::H, false, false, true},
                           {input::Key::H, false, false, false}};
  for (const Press& p : presses) {
    // The platform starts each frame of input; here the test does.
    input.beginFrame();
    input.setKey(p.key, true);
    world.frame();
    // Releasing the key in a frame of its own makes the second H a new press, and the checks below
    // also show that a release changes no flag.
    input.beginFrame();
    input.setKey(p.key, false);
    world.frame();
    EXPECT_EQ(signals->left.value(), p.left) << input::keyName(p.key);
    EXPECT_EQ(signals->right.value(), p.right) << input::keyName(p.key);
    EXPECT_EQ(signals->piscaAlerta.value(), p.hazard) << input::keyName(p.key);
  }
}

TEST_F(SignalsTest, TheBrakeLightFollowsTheBrakeButton) {
  SceneObject& brake = world.engine.createObject("Brake");
  brake.setTag("Backward");
  auto& handler = brake.addComponent<controls::MobileButtonHandler>();
  handler.direction = -1;
  SceneObject& controlsObject = world.engine.createObject("Controls");
  controlsObject.transform().setParent(&bike->transform());
  controlsObject.addComponent<controls::ControleCelular>();
  start();
  world.frame();
  render::MeshRenderer& tail = *bike->transform().findDeep("TailLight")->object().component<render::MeshRenderer>();
  EXPECT_FALSE(glows(tail)) << "the brake light starts dark";
  // The glow colour is already on the material while the lamp is dark; the keyword alone decides
  // whether it glows.
  EXPECT_EQ(tail.materials()[0]->colorProperty("_EmissionColor"), PiscaAlertaSetasSystem::kBrakeGlow);

  handler.OnPointerDown();
  world.frame();
  EXPECT_TRUE(signals->luzDeFreio.value());
  EXPECT_TRUE(glows(tail));
  handler.OnPointerUp();
  world.frame();
  world.frame();
  EXPECT_FALSE(signals->luzDeFreio.value());
  EXPECT_FALSE(glows(tail));
}

}  // namespace
}  // namespace openride::vehicle_fx::test
