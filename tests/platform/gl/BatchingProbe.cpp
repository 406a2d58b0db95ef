// Draws a yard of 500 boxes in two shared materials with the batches on and
// then off, after each change a game makes to such a scene (the last one sets
// every box moving), and
// prints one line per step: what each path drew and how far the two pictures
// are apart. The batching test runs it under a virtual display.
//   batching_probe
//   step NAME batched_calls N unbatched_calls N differing N largest N covered N changed N rebuilds N
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/DesktopPlatform.h"
#include "core/render/Camera.h"
#include "core/render/Light.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Engine.h"

using namespace openride;

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;
const Color kBackground{0.1f, 0.2f, 0.3f, 1};

struct Yard {
  std::vector<SceneObject*> boxes;
  render::MaterialPtr brick = std::make_shared<render::Material>("Brick");
  render::MaterialPtr glass = std::make_shared<render::Material>("Glass");
};

Yard buildYard(Engine& engine) {
  Yard yard;
  yard.brick->setColor({0.7f, 0.3f, 0.2f, 1});
  yard.glass->setColor({0.3f, 0.5f, 0.8f, 1});
  SceneObject& cam = engine.createObject("Main Camera");
  cam.setTag("MainCamera");
  render::Camera& c = cam.addComponent<render::Camera>();
  c.drawSky = false;  // a flat clear colour, so "covered" counts what the boxes hide
  c.background = kBackground;
  cam.transform().setPosition({0, 30, -30});
  cam.transform().lookAt(Vec3{0, 0, 18});
  SceneObject& sun = engine.createObject("Sun");
  sun.addComponent<render::Light>().shadows = render::Light::Shadows::Soft;
  sun.transform().setEuler({50, 30, 0});
  render::MeshRenderer& ground = engine.createObject("Ground").addComponent<render::MeshRenderer>();
  ground.mesh = "plane";
  ground.transform().setLocalScale({8, 1, 8});
  for (int i = 0; i < kColumns * kRows; ++i) {
    SceneObject& b = engine.createObject("Box" + std::to_string(i));
    const float height = 1.f + static_cast<float>(i % 5);
    b.transform().setPosition({static_cast<float>(i % kColumns) * 2.f - 25.f, height * 0.5f, static_cast<float>(i / kColumns) * 2.f});
    b.transform().setEuler({0, static_cast<float>(i * 11 % 90), 0});
    b.transform().setLocalScale({1.2f, height, 1.2f});
    render::MeshRenderer& r = b.addComponent<render::MeshRenderer>();
    r.setMaterials({i % 3 == 0 ? yard.glass : yard.brick});
    yard.boxes.push_back(&b);
  }
  return yard;
}

struct Picture {
  std::vector<std::uint8_t> rgba;
  int calls = 0;
};

Picture draw(DesktopPlatform& window) {
  Picture p;
  gl::GlRenderer& renderer = window.renderer();
  renderer.renderFrame(window.drawableWidth(), window.drawableHeight());
  p.calls = renderer.lastStats().drawCalls;
  if (Result<gui::Picture> frame = renderer.readPixels()) p.rgba = std::move(frame.value().rgba);
  return p;
}

/// Compares the batched and the unbatched picture of this frame, and the batched one with the last step's.
void compare(const char* step, DesktopPlatform& window, std::vector<std::uint8_t>& lastBatched) {
  gl::GlSceneRenderer& scene = window.renderer().scene();
  scene.setStaticBatching(true);
  Picture batched = draw(window);
  scene.setStaticBatching(false);
  Picture unbatched = draw(window);
  scene.setStaticBatching(true);
  int differing = 0, largest = 0, covered = 0, changed = 0;
  const int bg[3] = {static_cast<int>(kBackground.r * 255 + 0.5f), static_cast<int>(kBackground.g * 255 + 0.5f),
                     static_cast<int>(kBackground.b * 255 + 0.5f)};
  for (std::size_t i = 0; i + 3 < batched.rgba.size() && i + 3 < unbatched.rgba.size(); i += 4) {
    int d = 0, fromBackground = 0;
    for (int k = 0; k < 3; ++k) {
      d = std::max(d, std::abs(batched.rgba[i + k] - unbatched.rgba[i + k]));
      fromBackground = std::max(fromBackground, std::abs(batched.rgba[i + k] - bg[k]));
    }
    differing += d > 0;
    if (lastBatched.size() == batched.rgba.size()) {
      changed += lastBatched[i] != batched.rgba[i] || lastBatched[i + 1] != batched.rgba[i + 1] ||
                 lastBatched[i + 2] != batched.rgba[i + 2];
    }
    largest = std::max(largest, d);
    covered += fromBackground > 8;
  }
  if (batched.rgba.size() != unbatched.rgba.size()) differing = -1;
  std::printf("step %s batched_calls %d unbatched_calls %d differing %d largest %d covered %d changed %d rebuilds %d\n",
              step, batched.calls, unbatched.calls, differing, largest, covered, changed, scene.staticBatches().rebuilds());
  lastBatched = std::move(batched.rgba);
}

}  // namespace

int main() {
  Engine engine;
  WindowOptions o;
  o.width = 640;
  o.height = 360;
  o.hidden = true;
  o.vsync = false;
  o.sound = false;
  auto window = DesktopPlatform::open(engine, o);
  if (!window) return 1;
  window->setPresenting(false);
  Yard yard = buildYard(engine);
  // A few frames first: a still scene builds its batches once and keeps them.
  for (int i = 0; i < 3; ++i) {
    engine.runFrame(o.fixedDelta);
    window->renderer().renderFrame(window->drawableWidth(), window->drawableHeight());
  }
  std::vector<std::uint8_t> last;
  compare("still", *window, last);

  yard.boxes[7]->transform().setPosition({-3, 4, 6});
  yard.boxes[7]->transform().setEuler({20, 40, 0});
  engine.runFrame(o.fixedDelta);
  compare("moved", *window, last);

  yard.brick->setColor({0.2f, 0.8f, 0.3f, 1});
  engine.runFrame(o.fixedDelta);
  compare("recoloured", *window, last);

  engine.destroy(*yard.boxes[12]);
  yard.boxes.erase(yard.boxes.begin() + 12);
  engine.runFrame(o.fixedDelta);
  compare("destroyed", *window, last);

  // Every box drifts a little each frame, as a crowd of bikes does: none is still any more.
  for (int frame = 0; frame < 2; ++frame) {
    for (SceneObject* box : yard.boxes) box->transform().setPosition(box->transform().position() + Vec3{0.05f, 0, 0.03f});
    engine.runFrame(o.fixedDelta);
    window->renderer().renderFrame(window->drawableWidth(), window->drawableHeight());
  }
  compare("all_moving", *window, last);
  return 0;
}
