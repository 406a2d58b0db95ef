// Cost of the rider on the bike (its IK, animation and hand components, the
// animator's clips and the rig's constraints) for 1, 8 and 32 riders, against
// the cost of the bike step, in the same run. The bike step is what the bike
// step benchmark times: the frame of bikes with their own logic and physics
// on and the rest of their template (lights, sounds, gauges...) off. Two kinds
// of frame alternate: the bike step with the rider on, and the bike step
// alone; the rider's cost is what the first adds over the second. The goal: a
// ratio below 1, the rider costing less than the bike step.
#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/game/RidingFleet.h"
#include "core/anim/Animator.h"
#include "core/anim/Rig.h"
#include "game/rider/HandController.h"
#include "game/rider/MotoAnimController.h"
#include "game/rider/MotoProceduralIKHandler.h"

namespace openride::rider {
namespace {

struct Riders : bench::RidingFleet {
  std::vector<Component*> riderLogic;

  explicit Riders(int count) : RidingFleet(count, 8, true) {
    for (bike::fisicaBIKES* b : bikes) {
      SceneObject& o = b->object();
      for (auto* c : o.componentsInSubtree<MotoProceduralIKHandler>()) riderLogic.push_back(c);
      for (auto* c : o.componentsInSubtree<MotoAnimController>()) riderLogic.push_back(c);
      for (auto* c : o.componentsInSubtree<HandController>()) riderLogic.push_back(c);
      for (auto* c : o.componentsInSubtree<anim::Animator>()) riderLogic.push_back(c);
      for (auto* c : o.componentsInSubtree<anim::Rig>()) riderLogic.push_back(c);
      // Off the bikes: what is neither the bike's step nor the rider (the
      // components above and everything under the rider's object: the rig's
      // constraints, the drawn body).
      const Transform* rider = o.transform().find("Rider");
      for (Component* c : o.componentsInSubtree<Component>(true)) {
        const bool ridersOwn = std::find(riderLogic.begin(), riderLogic.end(), c) != riderLogic.end() ||
                               (rider && c->transform().isChildOf(*rider));
        if (!bench::partOfTheBikeStep(*c) && !ridersOwn) c->object().removeComponent(c);
      }
    }
  }

  static void enable(const std::vector<Component*>& cs, bool on) {
    for (Component* c : cs) c->setEnabled(on);
  }

  double timedFrame(bool riderOn) {
    enable(riderLogic, riderOn);
    return RidingFleet::timedFrame();
  }
};

void BM_RiderAgainstBikeStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Riders riders(count);
  double withRiderUs = 0, bikeStepUs = 0;
  for (auto _ : state) {
    withRiderUs += riders.timedFrame(true);
    bikeStepUs += riders.timedFrame(false);
  }
  riders.timedFrame(true);
  const double n = static_cast<double>(state.iterations()) * count;
  const double riderUs = (withRiderUs - bikeStepUs) / n;
  bikeStepUs /= n;
  state.counters["riders"] = count;
  state.counters["rider_per_bike_us"] = riderUs;
  state.counters["bike_step_per_bike_us"] = bikeStepUs;
  state.counters["ratio"] = bikeStepUs > 0 ? riderUs / bikeStepUs : 0;
}

BENCHMARK(BM_RiderAgainstBikeStep)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace openride::rider

BENCHMARK_MAIN();
