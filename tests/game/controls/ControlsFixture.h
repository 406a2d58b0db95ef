#pragma once
// A bike with the touch-controls canvas: the six drive buttons (tagged as the
// controls look them up, bound to their keys) and the floating joystick.
// The bike controller itself is switched off, so that only the controls
// write its axes and nothing else moves them between frames.
#include <gtest/gtest.h>

#include "core/gui/Button.h"
#include "core/gui/FloatingJoystick.h"
#include "core/input/InputState.h"
#include "core/prefs/Preferences.h"
#include "game/bike/fisicaBIKES.h"
#include "game/controls/ControleCelular.h"
#include "game/controls/MobileButtonHandler.h"
#include "tests/support/EngineFixture.h"

namespace openride::controls::testing {

constexpr float kFrame = test::EngineFixture::kFrame;

class ControlsFixture : public test::EngineFixture {
 protected:
  void SetUp() override {
    prefs::Preferences::install(nullptr);
    engine.setService<input::InputState>(&input);
    canvas = &object("Canvas");
    throttle = &button("Throttle", 1, input::Key::W, "Untagged");
    brake = &button("Brake", -1, input::Key::S, "Backward");
    left = &button("Left", -1, input::Key::A, "Left");
    right = &button("Right", 1, input::Key::D, "Right");
    wheelie = &button("Wheelie", 1, input::Key::Space, "Untagged");
    throttle2 = &button("Throttle2", 1, input::Key::Unknown, "Untagged");
    stickObject = &object("Joystick", &canvas->transform());
    stick = &stickObject->addComponent<gui::FloatingJoystick>();
    bikeObject = &object("Bike");
    bike = &bikeObject->addComponent<bike::fisicaBIKES>();
    bike->setEnabled(false);
    bike->steerControls = {1, 1};
  }
  void TearDown() override {
    bike::fisicaBIKES::Owner = nullptr;
    // The engine (the base's) outlives this fixture's input state: unhook it first.
    engine.setService<input::InputState>(nullptr);
  }

  /// The controls on the bike, started with `owner` as the local rider's bike.
  ControleCelular& startControls(bool owner = true) {
    bike::fisicaBIKES::Owner = owner ? bike : nullptr;
    controls = &bikeObject->addComponent<ControleCelular>();
    frame();
    return *controls;
  }

  MobileButtonHandler& button(const char* name, int direction, input::Key key, const char* tag) {
    SceneObject& o = object(name, &canvas->transform());
    o.setTag(tag);
    o.addComponent<gui::Button>();
    auto& h = o.addComponent<MobileButtonHandler>();
    h.direction = direction;
    h.buttonPress.key = key;
    return h;
  }

  /// A finger lands on the button and stays.
  static void press(MobileButtonHandler& h) { h.object().component<gui::Button>()->pointerDown(gui::PointerData{}); }
  static void lift(MobileButtonHandler& h) { h.object().component<gui::Button>()->pointerUp(gui::PointerData{}); }

  /// The joystick held with the finger at (h, v) of full travel.
  void holdStick(float h, float v) {
    gui::PointerData p;
    p.position = {200, 200};
    stick->pointerDown(p);
    p.position = Vec2(200, 200) + Vec2(h, v) * (stick->backgroundSize * 0.5f);
    stick->pointerDrag(p);
  }

  input::InputState input;
  SceneObject* canvas = nullptr;
  MobileButtonHandler* throttle = nullptr;
  MobileButtonHandler* brake = nullptr;
  MobileButtonHandler* left = nullptr;
  MobileButtonHandler* right = nullptr;
  MobileButtonHandler* wheelie = nullptr;
  MobileButtonHandler* throttle2 = nullptr;
  SceneObject* stickObject = nullptr;
  gui::FloatingJoystick* stick = nullptr;
  SceneObject* bikeObject = nullptr;
  bike::fisicaBIKES* bike = nullptr;
  ControleCelular* controls = nullptr;
};

}  // namespace openride::controls::testing
