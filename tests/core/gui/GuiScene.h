#pragma once
// A canvas on an 800 x 600 headless screen, one canvas unit per pixel, and
// helpers to place elements and to press, drag and release fingers through
// the ordinary frame path.
#include <gtest/gtest.h>

#include <memory>

#include "core/gui/Canvas.h"
#include "core/gui/RectLayout.h"
#include "core/scene/Engine.h"
#include "platform/headless/HeadlessPlatform.h"

namespace openride::testing {

class GuiScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<Engine>();
    platform = installHeadless(*engine, {800, 600});
    canvas = &addCanvas("Canvas", 0);
  }
  void TearDown() override {
    platform.reset();
    engine.reset();
  }

  gui::Canvas& addCanvas(const char* name, int sortOrder) {
    SceneObject& o = engine->createObject(name);
    gui::Canvas& c = o.addComponent<gui::Canvas>();
    c.scaleWithScreen = false;
    c.sortOrder = sortOrder;
    return c;
  }

  /// An object with a layout placing it at (x, y) with size (w, h) inside its parent, in pixels.
  template <class T>
  T& add(const char* name, Transform* parent, float x, float y, float w, float h) {
    SceneObject& o = engine->createObject(name, parent ? parent : &canvas->transform());
    gui::RectLayout& r = o.addComponent<gui::RectLayout>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.anchoredPosition = {x, y};
    r.extraSize = {w, h};
    return o.addComponent<T>();
  }
  template <class T>
  T& add(const char* name, float x, float y, float w, float h) {
    return add<T>(name, nullptr, x, y, w, h);
  }

  void frame() { engine->runFrame(1.f / 60.f); }
  void press(int id, Vec2 p) {
    platform->script().pointerPress(0, id, p);
    frame();
  }
  void drag(int id, Vec2 p) {
    platform->script().pointerDrag(0, id, p);
    frame();
  }
  void release(int id, Vec2 p) {
    platform->script().pointerRelease(0, id, p);
    frame();
  }
  void tap(Vec2 p, int id = 0) {
    press(id, p);
    release(id, p);
  }
  void type(const std::string& text) {
    platform->script().typeText(0, text);
    frame();
  }
  void key(input::Key k) {
    platform->script().keyDown(0, k);
    frame();
    platform->script().keyUp(0, k);
    frame();
  }

  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessPlatform> platform;
  gui::Canvas* canvas = nullptr;
};

}  // namespace openride::testing
