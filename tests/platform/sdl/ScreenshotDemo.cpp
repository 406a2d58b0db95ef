// A small lit scene with a button, rendered to a PNG: what the screenshot
// test looks at, and a quick way to see the renderer at work.
//   screenshot_demo OUT.png [frames]
//   screenshot_demo --window FRAMES   (opens the window and quits by itself after FRAMES frames)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DesktopPlatform.h"
#include "core/gui/Button.h"
#include "core/gui/Canvas.h"
#include "core/gui/Image.h"
#include "core/gui/RectLayout.h"
#include "core/gui/Text.h"
#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/render/Camera.h"
#include "core/render/Light.h"
#include "core/render/MeshRenderer.h"
#include "core/render/ParticleSystem.h"
#include "core/scene/Engine.h"

using namespace openride;

namespace {
// Ends a windowed run after a number of frames, as a player closing the window would.
struct QuitAfter : Component {
  int frames = 0;
  void onUpdate() override {
    if (--frames <= 0) input::Application::quit();
  }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help") {
    std::printf("usage: %s OUT.png [frames]\nRenders a lit box and a button to OUT.png.\n", argv[0]);
    return argc < 2 ? 2 : 0;
  }
  const bool windowed = std::string(argv[1]) == "--window";
  int frames = argc > 2 ? std::atoi(argv[2]) : 3;
  Engine engine;
  if (windowed) engine.createObject("Quit").addComponent<QuitAfter>().frames = frames;

  SceneObject& cam = engine.createObject("Main Camera");
  cam.setTag("MainCamera");
  render::Camera& c = cam.addComponent<render::Camera>();
  c.drawSky = std::getenv("OPENRIDE_DEMO_SKY") != nullptr;  // off: one flat clear colour the test compares against
  c.background = {0.1f, 0.2f, 0.3f, 1};
  cam.transform().setPosition({0, 2, -5});
  cam.transform().lookAt(Vec3{0, 0.5f, 0});

  SceneObject& sun = engine.createObject("Sun");
  sun.addComponent<render::Light>().intensity = 1.2f;
  sun.transform().setEuler({50, 30, 0});

  SceneObject& ground = engine.createObject("Ground");
  render::MeshRenderer& gr = ground.addComponent<render::MeshRenderer>();
  gr.mesh = "plane";
  gr.firstMaterial()->setColor({0.5f, 0.5f, 0.5f, 1});

  SceneObject& box = engine.createObject("Box");
  box.transform().setPosition({0, 0.5f, 0});
  box.transform().setEuler({0, 30, 0});
  box.addComponent<render::MeshRenderer>().firstMaterial()->setColor({0.9f, 0.15f, 0.1f, 1});

  SceneObject& smoke = engine.createObject("Smoke");
  smoke.transform().setPosition({1.5f, 0.2f, 0});
  smoke.transform().setEuler({-90, 0, 0});
  smoke.addComponent<render::ParticleSystem>().emissionRate = 30;

  SceneObject& canvas = engine.createObject("Canvas");
  canvas.addComponent<gui::Canvas>().referenceResolution = {1280, 720};
  SceneObject& button = engine.createObject("Play", &canvas.transform());
  gui::RectLayout& r = button.addComponent<gui::RectLayout>();
  r.anchorMin = r.anchorMax = r.pivot = {0, 0};
  r.anchoredPosition = {40, 40};
  r.extraSize = {240, 80};
  button.addComponent<gui::Image>().color = {0.1f, 0.8f, 0.2f, 1};
  button.addComponent<gui::Button>();
  SceneObject& label = engine.createObject("Label", &button.transform());
  gui::RectLayout& lr = label.addComponent<gui::RectLayout>();
  lr.anchorMin = {0, 0};
  lr.anchorMax = {1, 1};
  lr.extraSize = {0, 0};
  gui::Text& t = label.addComponent<gui::Text>();
  t.text = "Jogar";
  t.fontSize = 40;
  t.color = Color::white();

  WindowOptions o;
  o.sound = false;
  if (windowed) return runWindowed(engine, o);
  Result<Done> written = renderScreenshot(engine, o, frames, argv[1]);
  if (!written) log::error(written.message());
  return written ? 0 : 1;
}
