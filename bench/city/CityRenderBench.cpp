// A rendered frame of the city (CytyPlay, or its stand-in while the scene is
// not in the list) at 1280 x 720 under a display (xvfb-run), with the still
// objects batched against every object drawn on its own, frame by frame in the
// same run: `ratio` is batched / unbatched for the whole frame, `cpu_ratio`
// for the main thread's own time in it, the draw calls of both, and how many
// pixels of the last frame differ between the two.
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_city_render [--scene NAME] [benchmark options]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "bench/city/CityWorld.h"

namespace openride::bench {
namespace {

constexpr float kFrame = 1.f / 60.f;

using Clock = std::chrono::steady_clock;

struct FrameTimes {
  double frameMs = 0;  // the game frame and its picture, waited for on the GPU
  double cpuMs = 0;    // the main thread's own time in it: what draw calls cost, without a
                       // software rasteriser's worker threads or the wait for them
  int drawCalls = 0;
};

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void renderedFrame(CityWorld& world, FrameTimes& sum) {
  const auto start = Clock::now();
  const double cpuStart = threadCpuMs();
  world.engine().runFrame(kFrame);
  gl::GlRenderer& renderer = world.window().renderer();
  renderer.renderFrame(world.window().drawableWidth(), world.window().drawableHeight());
  renderer.finish();
  sum.cpuMs += threadCpuMs() - cpuStart;
  sum.frameMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  sum.drawCalls = renderer.lastStats().drawCalls;
}

/// The same frame drawn batched and unbatched: how many pixels differ (the pictures must not
/// change). With $OPENRIDE_BENCH_SHOTS set, both are written there as PNG files.
int differingPixels(CityWorld& world, const std::string& label) {
  gl::GlRenderer& renderer = world.window().renderer();
  auto draw = [&](bool batched) {
    renderer.scene().setStaticBatching(batched);
    renderer.renderFrame(world.window().drawableWidth(), world.window().drawableHeight());
    Result<gui::Picture> frame = renderer.readPixels();
    return frame ? frame.value() : gui::Picture{};
  };
  const gui::Picture batched = draw(true), unbatched = draw(false);
  renderer.scene().setStaticBatching(true);
  if (const char* folder = std::getenv("OPENRIDE_BENCH_SHOTS")) {
    gl::GlRenderer::writePng(std::string(folder) + "/" + label + "-batched.png", batched);
    gl::GlRenderer::writePng(std::string(folder) + "/" + label + "-unbatched.png", unbatched);
  }
  if (batched.rgba.size() != unbatched.rgba.size() || batched.rgba.empty()) return -1;
  int differing = 0;
  for (std::size_t i = 0; i < batched.rgba.size(); i += 4) {
    differing += batched.rgba[i] != unbatched.rgba[i] || batched.rgba[i + 1] != unbatched.rgba[i + 1] ||
                 batched.rgba[i + 2] != unbatched.rgba[i + 2];
  }
  return differing;
}

void BM_CityFrameRendered(benchmark::State& state) {
  CityWorld city(CityWorld::Display::Window);
  if (!city.ready()) {
    state.SkipWithError("no display to open a window on: run it under xvfb-run for the rendered figure");
    return;
  }
  const std::string loaded = city.loadCity(citySceneName());
  city.ensureCamera();
  gl::GlSceneRenderer& scene = city.window().renderer().scene();
  FrameTimes warmUp, batched, unbatched;
  for (int i = 0; i < 5; ++i) renderedFrame(city, warmUp);
  for (auto _ : state) {
    scene.setStaticBatching(true);
    renderedFrame(city, batched);
    scene.setStaticBatching(false);
    renderedFrame(city, unbatched);
  }
  scene.setStaticBatching(true);
  const double n = static_cast<double>(state.iterations());
  state.SetLabel(loaded);
  state.counters["batched_ms"] = batched.frameMs / n;
  state.counters["unbatched_ms"] = unbatched.frameMs / n;
  state.counters["ratio"] = batched.frameMs / unbatched.frameMs;
  state.counters["cpu_batched_ms"] = batched.cpuMs / n;
  state.counters["cpu_unbatched_ms"] = unbatched.cpuMs / n;
  state.counters["cpu_ratio"] = batched.cpuMs / unbatched.cpuMs;
  state.counters["draw_calls"] = batched.drawCalls;
  state.counters["draw_calls_unbatched"] = unbatched.drawCalls;
  state.counters["differing_pixels"] = differingPixels(city, citySceneName());
  state.counters["batches"] = static_cast<double>(scene.staticBatches().batches().size());
  state.counters["batch_rebuilds"] = scene.staticBatches().rebuilds();
}

BENCHMARK(BM_CityFrameRendered)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace openride::bench

int main(int argc, char** argv) { return openride::bench::runCityBenchmarks(argc, argv); }
