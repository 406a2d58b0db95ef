// What a frame's searches cost on a scene of 100 bikes (each a tree six
// levels deep with 37 components) among 2,000 street props: findAll of a
// type with one component per bike, and the active-in-tree test of every
// component, against the walk they replace (every component of the scene
// tested with dynamic_cast, every parent chain followed), both in the same
// run: `ratio` is engine / walk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/scene/Engine.h"

namespace openride {
namespace {

using Clock = std::chrono::steady_clock;

class Prop : public Component {};
class BikePart : public Component {};
class BikeRoot : public Component {};

constexpr int kBikes = 100;
constexpr int kDepth = 6;
constexpr int kPartsPerLevel = 6;  // with the root's marker, 37 components a bike
constexpr int kProps = 2000;

void buildStreet(Engine& engine) {
  for (int i = 0; i < kProps / 2; ++i) engine.createObject("Prop" + std::to_string(i)).addComponent<Prop>();
  for (int b = 0; b < kBikes; ++b) {
    SceneObject& bike = engine.createObject("Moto" + std::to_string(b));
    Transform* parent = &bike.transform();
    for (int level = 0; level < kDepth; ++level) {
      SceneObject& o = engine.createObject("Level" + std::to_string(level), parent);
      for (int p = 0; p < kPartsPerLevel; ++p) o.addComponent<BikePart>();
      parent = &o.transform();
    }
    bike.addComponent<BikeRoot>();
    if (b % 10 == 0) bike.setActive(false);  // parked out of sight
  }
  for (int i = kProps / 2; i < kProps; ++i) engine.createObject("Prop" + std::to_string(i)).addComponent<Prop>();
}

bool activeByWalk(const SceneObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (!t->object().isActiveOwn()) return false;
  }
  return true;
}

template <class T> std::vector<T*> findByWalk(const Engine& engine) {
  std::vector<T*> out;
  for (Component* c : engine.allComponents()) {
    if (c->destroyRequested() || !activeByWalk(c->object())) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

template <class Work> double micros(Work work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_FindAllOneABike(benchmark::State& state) {
  Engine engine;
  buildStreet(engine);
  double engineUs = 0, walkUs = 0;
  for (auto _ : state) {
    engineUs += micros([&] { benchmark::DoNotOptimize(engine.findAll<BikeRoot>()); });
    walkUs += micros([&] { benchmark::DoNotOptimize(findByWalk<BikeRoot>(engine)); });
  }
  state.counters["found"] = static_cast<double>(engine.findAll<BikeRoot>().size());
  state.counters["engine_us"] = engineUs / static_cast<double>(state.iterations());
  state.counters["walk_us"] = walkUs / static_cast<double>(state.iterations());
  state.counters["ratio"] = engineUs / walkUs;
}

void BM_ActiveInTreeOfEveryComponent(benchmark::State& state) {
  Engine engine;
  buildStreet(engine);
  double engineUs = 0, walkUs = 0;
  for (auto _ : state) {
    engineUs += micros([&] {
      int live = 0;
      for (Component* c : engine.allComponents()) live += c->object().isActiveInTree();
      benchmark::DoNotOptimize(live);
    });
    walkUs += micros([&] {
      int live = 0;
      for (Component* c : engine.allComponents()) live += activeByWalk(c->object());
      benchmark::DoNotOptimize(live);
    });
  }
  state.counters["engine_us"] = engineUs / static_cast<double>(state.iterations());
  state.counters["walk_us"] = walkUs / static_cast<double>(state.iterations());
  state.counters["ratio"] = engineUs / walkUs;
}

BENCHMARK(BM_FindAllOneABike)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActiveInTreeOfEveryComponent)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace openride

BENCHMARK_MAIN();
