// Cost of the owner's physics step per bike, for 1, 10 and 100 bikes riding
// on flat ground, against the same bodies and joints stepped with the bike
// logic switched off. Both run in the same process, alternating frame by
// frame, so the ratio holds on any machine.
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/game/RidingFleet.h"
#include "game/bike/SuspensaodaBIKES.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::bike {
namespace {

struct Fleet : bench::RidingFleet {
  std::vector<SuspensaodaBIKES*> suspensions;

  explicit Fleet(int count) : RidingFleet(count, 10, false) {
    for (fisicaBIKES* b : bikes) suspensions.push_back(b->object().component<SuspensaodaBIKES>());
  }

  void setLogic(bool on) {
    for (fisicaBIKES* b : bikes) b->setEnabled(on);
    for (SuspensaodaBIKES* s : suspensions) s->setEnabled(on);
  }

  double timedStep() { return timedFrame(); }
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
