// Cost of the rider on the bike (its IK, animation and hand components, the
// animator's clips and the rig's constraints) for 1, 8 and 32 riders, against
// the cost of the bike's own logic in its physics step, in the same run.
// Three kinds of frame alternate: everything on, the rider off, and the bike's
// logic off too; the rider's cost is what its frames add over the second, the
// bike step's what the second adds over the third. The goal: a ratio below 1,
// the rider costing less than the bike step.
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/anim/Animator.h"
#include "core/anim/AnimationSystem.h"
#include "core/anim/Rig.h"
#include "core/physics/BoxCollider.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "game/GameComponents.h"
#include "game/bike/SuspensaodaBIKES.h"
#include "game/bike/fisicaBIKES.h"
#include "game/rider/HandController.h"
#include "game/rider/MotoAnimController.h"
#include "game/rider/MotoProceduralIKHandler.h"
#include "platform/bullet/BulletPhysics.h"

namespace openride::rider {
namespace {

using Clock = std::chrono::steady_clock;

/// One physics step (0.02 s) per frame, so a frame is one step.
constexpr float kStep = 0.02f;

struct Riders {
  Engine engine;
  std::unique_ptr<bullet::BulletPhysics> physics;
  std::vector<Component*> bikeLogic;
  std::vector<Component*> riderLogic;

  explicit Riders(int count) {
    engine.makeCurrent();
    registerGameComponents();
    Content::setRoot(OPENRIDE_CONTENT_DIR);
    physics = bullet::BulletPhysics::install(engine);
    anim::AnimationSystem::install(engine);
    SceneObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<physics::BoxCollider>().size = {4000, 1, 4000};
    std::vector<bike::fisicaBIKES*> bikes;
    for (int i = 0; i < count; ++i) {
      const Vec3 at{static_cast<float>(i % 8) * 4.0f, 0.33f, static_cast<float>(i / 8) * 6.0f};
      SceneObject* o = instantiate("moto", at, Quat::identity()).value();
      bikes.push_back(o->component<bike::fisicaBIKES>());
      bikeLogic.push_back(o->component<bike::fisicaBIKES>());
      bikeLogic.push_back(o->component<bike::SuspensaodaBIKES>());
      for (auto* c : o->componentsInSubtree<MotoProceduralIKHandler>()) riderLogic.push_back(c);
      for (auto* c : o->componentsInSubtree<MotoAnimController>()) riderLogic.push_back(c);
      for (auto* c : o->componentsInSubtree<HandController>()) riderLogic.push_back(c);
      for (auto* c : o->componentsInSubtree<anim::Animator>()) riderLogic.push_back(c);
      for (auto* c : o->componentsInSubtree<anim::Rig>()) riderLogic.push_back(c);
    }
    engine.runFrames(25, kStep);  // set-up and settling
    // Riding in gentle curves: the lean, the speed and the feet all move.
    for (bike::fisicaBIKES* b : bikes) {
      b->customAccelerationAxis = 0.6f;
      b->rawCustomAccelerationAxis = 2.0f;
      b->customSteerAxis = 0.1f;
      b->customLeanAxis = 0.1f;
    }
    engine.runFrames(50, kStep);
  }

  ~Riders() { physics.reset(); }

  static void enable(const std::vector<Component*>& cs, bool on) {
    for (Component* c : cs) c->setEnabled(on);
  }

  double timedFrame(bool bikeOn, bool riderOn) {
    enable(bikeLogic, bikeOn);
    enable(riderLogic, riderOn);
    const auto start = Clock::now();
    engine.runFrame(kStep);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
};

void BM_RiderAgainstBikeStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Riders riders(count);
  double allUs = 0, bikeOnlyUs = 0, bareUs = 0;
  for (auto _ : state) {
    allUs += riders.timedFrame(true, true);
    bikeOnlyUs += riders.timedFrame(true, false);
    bareUs += riders.timedFrame(false, false);
  }
  riders.timedFrame(true, true);
  const double n = static_cast<double>(state.iterations()) * count;
  const double riderUs = (allUs - bikeOnlyUs) / n;
  const double bikeStepUs = (bikeOnlyUs - bareUs) / n;
  state.counters["riders"] = count;
  state.counters["rider_per_bike_us"] = riderUs;
  state.counters["bike_step_per_bike_us"] = bikeStepUs;
  state.counters["ratio"] = bikeStepUs > 0 ? riderUs / bikeStepUs : 0;
}

BENCHMARK(BM_RiderAgainstBikeStep)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace openride::rider

BENCHMARK_MAIN();
