// Frame time of a street of 2,000 boxes under 100 interface elements, drawn
// against headless, in the same run: `ratio` is rendered / headless, each
// timed over frames of its own. The boxes stand still, or sway every frame
// (drawn in per-frame instanced groups, or each on its own for comparison).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/DesktopPlatform.h"
#include "core/gui/Button.h"
#include "core/gui/Canvas.h"
#include "core/gui/Image.h"
#include "core/gui/RectLayout.h"
#include "core/gui/Text.h"
#include "core/render/Camera.h"
#include "core/render/Light.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Engine.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace openride;

namespace {

constexpr int kBoxes = 2000;
constexpr int kElements = 100;
constexpr float kDelta = 1.f / 60.f;

/// Sways its box a little every frame, so the box is drawn as a moving thing.
class Sway : public Component {
 public:
  void onUpdate() override {
    phase_ += 0.05f;
    Vec3 p = transform().position();
    p.y = 0.5f + 0.2f * std::sin(phase_);
    transform().setPosition(p);
  }

 private:
  float phase_ = 0;
};

/// What the boxes do: stand still (drawn from the kept batches), or sway
/// (grouped every frame), or sway with every renderer drawn on its own.
enum class Boxes { Still = 0, Swaying = 1, SwayingOneByOne = 2 };

void buildScene(Engine& engine, Boxes boxes) {
  SceneObject& cam = engine.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<render::Camera>();
  cam.transform().setPosition({0, 25, -60});
  cam.transform().lookAt(Vec3{0, 0, 20});
  SceneObject& sun = engine.createObject("Sun");
  sun.addComponent<render::Light>();
  sun.transform().setEuler({50, 30, 0});
  render::MeshRenderer& ground = engine.createObject("Ground").addComponent<render::MeshRenderer>();
  ground.mesh = "plane";
  ground.transform().setLocalScale({20, 1, 20});
  for (int i = 0; i < kBoxes; ++i) {
    SceneObject& b = engine.createObject("Box" + std::to_string(i));
    b.transform().setPosition({static_cast<float>(i % 50) * 2.f - 50.f, 0.5f, static_cast<float>(i / 50) * 2.f});
    b.transform().setEuler({0, static_cast<float>(i * 7 % 360), 0});
    render::MeshRenderer& r = b.addComponent<render::MeshRenderer>();
    r.firstMaterial()->setColor(Color::fromHSV(static_cast<float>(i % 17) / 17.f, 0.7f, 0.9f));
    if (boxes != Boxes::Still) b.addComponent<Sway>();
  }
  SceneObject& canvas = engine.createObject("Canvas");
  canvas.addComponent<gui::Canvas>().referenceResolution = {1280, 720};
  for (int i = 0; i < kElements; ++i) {
    SceneObject& e = engine.createObject(std::string("E").append(std::to_string(i)), &canvas.transform());
    gui::RectLayout& r = e.addComponent<gui::RectLayout>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.anchoredPosition = {static_cast<float>(i % 10) * 125.f + 10, static_cast<float>(i / 10) * 70.f + 10};
    r.extraSize = {115, 60};
    if (i % 5 == 0) {
      gui::Text& t = e.addComponent<gui::Text>();
      t.text = "Entrega " + std::to_string(i);
      t.fontSize = 20;
    } else {
      e.addComponent<gui::Image>().color = {0.2f, 0.3f, 0.8f, 0.6f};
      if (i % 5 == 1) e.addComponent<gui::Button>();
    }
  }
}

double frameMicros(Engine& engine, const std::function<void()>& after = {}) {
  auto start = std::chrono::steady_clock::now();
  engine.runFrame(kDelta);
  if (after) after();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_FrameHeadless(benchmark::State& state) {
  Engine engine;
  auto platform = installHeadless(engine, {1280, 720});
  buildScene(engine, Boxes::Still);
  engine.runFrame(kDelta);
  for (auto _ : state) engine.runFrame(kDelta);
  state.counters["frame_us"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// Mean time of `frames` frames run back to back.
double meanFrameMicros(Engine& engine, int frames, const std::function<void()>& after = {}) {
  double total = 0;
  for (int i = 0; i < frames; ++i) total += frameMicros(engine, after);
  return total / frames;
}

void BM_FrameRendered(benchmark::State& state) {
  const auto boxes = static_cast<Boxes>(state.range(0));
  Engine headless;
  auto hp = installHeadless(headless, {1280, 720});
  buildScene(headless, boxes);
  Engine drawn;
  WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  o.sound = false;
  auto window = DesktopPlatform::open(drawn, o);
  if (!window) {
    state.SkipWithError("no display to open a window on (run under xvfb-run for the rendered figure)");
    return;
  }
  window->setPresenting(false);
  window->renderer().scene().setStaticBatching(boxes != Boxes::SwayingOneByOne);
  buildScene(drawn, boxes);
  auto draw = [&] {
    window->renderer().renderFrame(window->drawableWidth(), window->drawableHeight());
    window->renderer().finish();
  };
  // Each side runs on its own, not frame by frame in turn: alternating, each
  // frame of one starts with caches full of the other, and the headless
  // baseline came out several times slower than it runs alone. The baseline
  // is timed before and after the rendered frames, so a drift of the machine
  // during the run shows in both.
  constexpr int kBaselineFrames = 200;
  meanFrameMicros(headless, 10);
  double headlessUs = meanFrameMicros(headless, kBaselineFrames);
  meanFrameMicros(drawn, 3, draw);
  double drawnUs = 0;
  for (auto _ : state) drawnUs += frameMicros(drawn, draw);
  headlessUs = (headlessUs + meanFrameMicros(headless, kBaselineFrames)) / 2;
  drawnUs /= static_cast<double>(state.iterations());
  state.counters["headless_us"] = headlessUs;
  state.counters["rendered_us"] = drawnUs;
  state.counters["ratio"] = drawnUs / headlessUs;
  state.counters["draw_calls"] = window->renderer().lastStats().drawCalls;
}

}  // namespace

BENCHMARK(BM_FrameHeadless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameRendered)
    ->ArgName("boxes")  // 0 still, 1 swaying, 2 swaying and drawn one by one
    ->Arg(static_cast<int>(Boxes::Still))
    ->Arg(static_cast<int>(Boxes::Swaying))
    ->Arg(static_cast<int>(Boxes::SwayingOneByOne))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_MAIN();
