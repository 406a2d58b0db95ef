// Cost of the rider on the bike (its IK, animation and hand components, the
// animator's clips and the rig's constraints) for 1, 8 and 32 riders, against
// the cost of the bike's own logic in its physics step, in the same run.
// Three kinds of frame alternate: everything on, the rider off, and the bike's
// logic off too; the rider's cost is what its frames add over the second, the
// bike step's what the second adds over the third. The goal: a ratio below 1,
// the rider costing less than the bike step.
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/game/RidingFleet.h"
#include "core/anim/Animator.h"
#include "core/anim/Rig.h"
#include "game/bike/SuspensaodaBIKES.h"
#include "game/rider/HandController.h"
#include "game/rider/MotoAnimController.h"
#include "game/rider/MotoProceduralIKHandler.h"

namespace openride::rider {
namespace {

struct Riders : bench::RidingFleet {
  std::vector<Component*> bikeLogic;
  std::vector<Component*> riderLogic;

  explicit Riders(int count) : RidingFleet(count, 8, true) {
    for (bike::fisicaBIKES* b : bikes) {
      SceneObject& o = b->object();
      bikeLogic.push_back(b);
      bikeLogic.push_back(o.component<bike::SuspensaodaBIKES>());
      for (auto* c : o.componentsInSubtree<MotoProceduralIKHandler>()) riderLogic.push_back(c);
      for (auto* c : o.componentsInSubtree<MotoAnimController>()) riderLogic.push_back(c);
      for (auto* c : o.componentsInSubtree<HandController>()) riderLogic.push_back(c);
      for (auto* c : o.componentsInSubtree<anim::Animator>()) riderLogic.push_back(c);
      for (auto* c : o.componentsInSubtree<anim::Rig>()) riderLogic.push_back(c);
    }
  }

  static void enable(const std::vector<Component*>& cs, bool on) {
    for (Component* c : cs) c->setEnabled(on);
  }

  double timedFrame(bool bikeOn, bool riderOn) {
    enable(bikeLogic, bikeOn);
    enable(riderLogic, riderOn);
    return RidingFleet::timedFrame();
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
