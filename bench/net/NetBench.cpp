// What one bike's replicated state costs: bytes on the wire per second (the
// IP and UDP headers counted) against the raw payload of the values that
// changed, with the connection plain and encrypted; and the host's CPU per
// tick with 2, 8 and 32 clients against the same frame of the same riding
// bikes with no session, measured in the same loop. Every run is paced at
// the real tick rate, so pings and acknowledgements are on the wire as in a
// game, and each is repeated: read the medians.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/net/BenchRoom.h"
#include "core/net/NetObject.h"
#include "core/net/NetTransform.h"

using namespace openride;
using namespace openride::bench;

namespace {

/// Ticks measured per repetition: 5 s of a room.
constexpr int kMeasuredTicks = 150;
constexpr int kRepetitions = 5;

void BM_BikeStateWireBytesPerSecond(benchmark::State& state) {
  const bool encrypted = state.range(0) != 0;
  Room room;
  if (!room.open(1, encrypted)) {
    state.SkipWithError("the room did not open");
    return;
  }
  Game& rider = *room.clients[0];
  // Settle: the handshake and the spawns are not riding traffic.
  // Only the rider rides: what one bike costs its rider's link.
  for (int i = 0; i < 30; ++i) room.frame(true, nullptr, nullptr, false);
  const net::TransportStats before = rider.transport->stats();
  const std::uint64_t wireBefore = rider.wireBytesSent();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    double cpu = 0;
    room.frame(true, &cpu, nullptr, false);
    state.SetIterationTime(cpu);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const net::TransportStats after = rider.transport->stats();
  const double wire = static_cast<double>(rider.wireBytesSent() - wireBefore) / seconds;
  const double datagrams = static_cast<double>(after.datagramsSent - before.datagramsSent) / seconds;
  const double raw = kRawBytesPerTick / kTick;
  state.counters["wire_B_per_s"] = wire;
  state.counters["raw_B_per_s"] = raw;
  state.counters["wire_vs_raw"] = wire / raw;
  state.counters["datagrams_per_s"] = datagrams;
  state.counters["B_per_datagram"] = datagrams > 0 ? wire / datagrams : 0;
}
BENCHMARK(BM_BikeStateWireBytesPerSecond)
    ->ArgName("encrypted")->Arg(0)->Arg(1)
    ->Iterations(kMeasuredTicks)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseManualTime();

/// The host's game with its riding bikes and no session: the frame the room's frame is compared with.
struct OfflineGame {
  Engine engine;
  std::vector<BikeState*> bikes;
  explicit OfflineGame(int count) {
    engine.makeCurrent();
    for (int i = 0; i < count; ++i) {
      SceneObject& o = engine.createObject("Bike");
      o.addComponent<net::NetObject>();
      bikes.push_back(&o.addComponent<BikeState>());
      o.addComponent<net::NetTransform>();
    }
  }
  double frame(int step) {
    engine.makeCurrent();
    for (BikeState* b : bikes) b->ride(step);
    const double cpu = threadSeconds();
    engine.runFrame(kTick);
    return threadSeconds() - cpu;
  }
};

void BM_HostCpuPerTick(benchmark::State& state) {
  const int clientCount = static_cast<int>(state.range(0));
  Room room;
  if (!room.open(clientCount, false)) {
    state.SkipWithError("the room did not open");
    return;
  }
  OfflineGame offline(clientCount + 1);
  // Warm both: the first frames fill caches and buffers that later ones reuse.
  for (int i = 0; i < 30; ++i) {
    room.frame(true);
    offline.frame(room.step);
  }
  double hostCpu = 0;
  double offlineCpu = 0;
  int ticks = 0;
  for (auto _ : state) {
    double cpu = 0;
    room.frame(true, &cpu);
    hostCpu += cpu;
    offlineCpu += offline.frame(room.step);
    ++ticks;
    state.SetIterationTime(cpu);
  }
  state.counters["host_us_per_tick"] = hostCpu / ticks * 1e6;
  state.counters["offline_us_per_frame"] = offlineCpu / ticks * 1e6;
  state.counters["vs_offline"] = offlineCpu > 0 ? hostCpu / offlineCpu : 0;
}
BENCHMARK(BM_HostCpuPerTick)
    ->ArgName("clients")->Arg(2)->Arg(8)->Arg(32)
    ->Iterations(kMeasuredTicks)->Repetitions(3)->ReportAggregatesOnly(true)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
