// Cost of the owner's physics step per bike, for 1, 10 and 100 bikes riding
// on flat ground, against the same bodies and joints stepped with the bike
// logic switched off. Both run in the same process, alternating frame by
// frame, so the ratio holds on any machine.
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/physics/BoxCollider.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "game/GameComponents.h"
#include "game/bike/SuspensaodaBIKES.h"
#include "game/bike/fisicaBIKES.h"
#include "platform/bullet/BulletPhysics.h"

namespace openride::bike {
namespace {

using Clock = std::chrono::steady_clock;

/// One physics step (0.02 s) per frame, so a frame is one step.
constexpr float kStep = 0.02f;

struct Fleet {
  Engine engine;
  std::unique_ptr<bullet::BulletPhysics> physics;
  std::vector<fisicaBIKES*> bikes;
  std::vector<SuspensaodaBIKES*> suspensions;

  explicit Fleet(int count) {
    engine.makeCurrent();
    registerGameComponents();
    Content::setRoot(OPENRIDE_CONTENT_DIR);
    physics = bullet::BulletPhysics::install(engine);
    SceneObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<physics::BoxCollider>().size = {4000, 1, 4000};
    // Rows of bikes 4 m apart, riding side by side in gentle curves.
    for (int i = 0; i < count; ++i) {
      const Vec3 at{static_cast<float>(i % 10) * 4.0f, 0.33f, static_cast<float>(i / 10) * 6.0f};
      SceneObject* o = instantiate("moto", at, Quat::identity()).value();
      auto* bike = o->component<fisicaBIKES>();
      bikes.push_back(bike);
      suspensions.push_back(o->component<SuspensaodaBIKES>());
    }
    engine.runFrames(25, kStep);  // set-up and settling
    for (fisicaBIKES* b : bikes) {
      b->customAccelerationAxis = 0.6f;
      b->rawCustomAccelerationAxis = 2.0f;
      b->customSteerAxis = 0.1f;
      b->customLeanAxis = 0.1f;
    }
    engine.runFrames(50, kStep);
  }

  ~Fleet() { physics.reset(); }

  void setLogic(bool on) {
    for (fisicaBIKES* b : bikes) b->setEnabled(on);
    for (SuspensaodaBIKES* s : suspensions) s->setEnabled(on);
  }

  double timedStep() {
    const auto start = Clock::now();
    engine.runFrame(kStep);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
};

void BM_BikeStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Fleet fleet(count);
  double withLogicUs = 0;
  double bareUs = 0;
  for (auto _ : state) {
    fleet.setLogic(true);
    withLogicUs += fleet.timedStep();
    fleet.setLogic(false);
    bareUs += fleet.timedStep();
  }
  fleet.setLogic(true);
  const double n = static_cast<double>(state.iterations());
  state.counters["bikes"] = count;
  state.counters["step_per_bike_us"] = withLogicUs / n / count;
  state.counters["bare_per_bike_us"] = bareUs / n / count;
  state.counters["ratio"] = withLogicUs / bareUs;
}

BENCHMARK(BM_BikeStep)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace openride::bike

BENCHMARK_MAIN();
