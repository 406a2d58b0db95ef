// A headless frame of the city (CytyPlay, or its stand-in while the scene is
// not in the list) with 1, 8 and 32 bikes riding, throttle held, against the
// same bikes riding on empty ground, frame by frame in the same run:
// `ratio` is city / empty ground. The goal is under 2 ms a frame with 8 bikes.
//   bench_city [--scene NAME] [benchmark options]   (or OPENRIDE_BENCH_SCENE=NAME)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/city/CityWorld.h"

namespace openride::bench {
namespace {

constexpr float kFrame = 1.f / 60.f;

void BM_CityFrameHeadless(benchmark::State& state) {
  const int bikes = static_cast<int>(state.range(0));
  CityWorld city(CityWorld::Display::Headless);
  const std::string loaded = city.loadCity(citySceneName());
  city.spawnBikes(bikes);
  CityWorld empty(CityWorld::Display::Headless);
  empty.buildEmptyGround();
  empty.spawnBikes(bikes);
  for (int i = 0; i < 30; ++i) {
    city.timedFrame(kFrame);
    empty.timedFrame(kFrame);
  }
  double cityMs = 0, emptyMs = 0;
  for (auto _ : state) {
    cityMs += city.timedFrame(kFrame);
    emptyMs += empty.timedFrame(kFrame);
  }
  const double n = static_cast<double>(state.iterations());
  state.SetLabel(loaded);
  state.counters["bikes"] = bikes;
  state.counters["city_ms"] = cityMs / n;
  state.counters["empty_ground_ms"] = emptyMs / n;
  state.counters["ratio"] = cityMs / emptyMs;
  state.counters["bike_speed_kmh"] = city.meanDistanceRidden() / ((n + 30) * kFrame) * 3.6;
}

// 600 frames, ten seconds of riding: the bikes stay on the street they started in
// rather than reaching the city's edge, so every run measures the same ride.
BENCHMARK(BM_CityFrameHeadless)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
}  // namespace openride::bench

int main(int argc, char** argv) { return openride::bench::runCityBenchmarks(argc, argv); }
