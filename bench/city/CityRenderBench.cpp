// A rendered frame of the city (CytyPlay, or its stand-in while the scene is
// not in the list) at 1280 x 720 under a display (xvfb-run), with the still
// objects batched against every object drawn on its own, frame by frame in the
// same run: `ratio` is batched / unbatched for the whole frame, `cpu_ratio`
// for the main thread's own time in it, and the draw calls of both.
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_city_render [--scene NAME] [benchmark options]
#include <benchmark/benchmark.h>

#include <chrono>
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
  state.counters["batches"] = static_cast<double>(scene.staticBatches().batches().size());
}

BENCHMARK(BM_CityFrameRendered)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace openride::bench

int main(int argc, char** argv) { return openride::bench::runCityBenchmarks(argc, argv); }
