// The mouse turns the view only while dragged with its button held across
// the open view: hovering turns nothing, and a drag that the on-screen
// joystick took steers without spinning the camera.
#include <gtest/gtest.h>

#include <memory>

#include "core/gui/Canvas.h"
#include "core/gui/FloatingJoystick.h"
#include "core/gui/RectLayout.h"
#include "core/scene/Engine.h"
#include "game/cameras/MotoPerfectMouseLook.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace openride;
using namespace openride::cameras;

namespace {

constexpr float kFrame = 1.0f / 60;

struct Drag {
  const char* what;
  Vec2 from;        // where the mouse starts (the joystick covers x < 400)
  bool buttonHeld;
  bool turns;       // expected: the view turns
  bool steers;      // expected: the joystick reads to the right
};

class MouseDragTest : public ::testing::TestWithParam<Drag> {
 protected:
  void SetUp() override {
    platform = installHeadless(engine, {800, 600});
    SceneObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<gui::Canvas>().scaleWithScreen = false;
    SceneObject& j = engine.createObject("Joystick", &canvas.transform());
    auto& r = j.addComponent<gui::RectLayout>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.extraSize = {400, 600};
    stick = &j.addComponent<gui::FloatingJoystick>();
    look = &engine.createObject("Camera").addComponent<MotoPerfectMouseLook>();
    look->smoothing = {1, 1};
    look->sensitivity = {1, 1};
    engine.runFrame(kFrame);
  }
  void TearDown() override { platform.reset(); }

  // The mouse moves 150 px to the right of `from` over five frames.
  void sweep(Vec2 from, bool buttonHeld) {
    ScriptedInput& s = platform->script();
    s.pointerDrag(0, 0, from);  // to the start, no button yet
    engine.runFrame(kFrame);
    if (buttonHeld) {
      s.pointerPress(0, 0, from);
      engine.runFrame(kFrame);
    }
    for (int i = 1; i <= 5; ++i) {
      s.pointerDrag(0, 0, from + Vec2(30.0f * static_cast<float>(i), 0));
      engine.runFrame(kFrame);
    }
  }

  Engine engine;
  std::unique_ptr<HeadlessPlatform> platform;
  gui::FloatingJoystick* stick = nullptr;
  MotoPerfectMouseLook* look = nullptr;
};

TEST_P(MouseDragTest, TurnsTheViewOnlyForADragAcrossTheOpenView) {
  const Drag& c = GetParam();
  sweep(c.from, c.buttonHeld);
  // 150 px of mouse at 0.1 per pixel and a sensitivity of 1: 15 degrees of yaw.
  EXPECT_NEAR(look->_mouseAbsolute.x, c.turns ? 15.0f : 0.0f, 1e-3f) << c.what;
  EXPECT_EQ(stick->horizontal() > 0.5f, c.steers) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Mouse, MouseDragTest,
                         ::testing::Values(Drag{"hovering over the view", {500, 300}, false, false, false},
                                           Drag{"hovering over the joystick", {100, 300}, false, false, false},
                                           Drag{"dragging across the view", {500, 300}, true, true, false},
                                           Drag{"dragging the joystick", {100, 300}, true, false, true}));

}  // namespace
