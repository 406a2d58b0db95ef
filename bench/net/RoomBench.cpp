// Rooms of 2, 8 and 32 players on loopback, every bike riding, paced at the
// real tick rate: the host's CPU per tick and the bytes per second it sends
// each client (IP and UDP headers counted), each against a bare ENet host
// that sends the same payload bytes to as many clients in the same loop, as a
// ratio; and the time from a join to seeing the whole room, against a bare
// ENet connection. Each is repeated: read the medians.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/net/BareEnetRoom.h"
#include "bench/net/BenchRoom.h"

using namespace openride;
using namespace openride::bench;

namespace {

/// Ticks measured per repetition: 5 s of a room.
constexpr int kMeasuredTicks = 150;

struct Traffic {
  std::uint64_t reliable = 0;
  std::uint64_t unreliable = 0;
};

Traffic sentBy(const Game& g) {
  return {g.messageBytesSent(net::Channel::Reliable), g.messageBytesSent(net::Channel::Unreliable)};
}

Traffic sentByClients(const Room& room) {
  Traffic t;
  for (const auto& c : room.clients) {
    const Traffic s = sentBy(*c);
    t.reliable += s.reliable;
    t.unreliable += s.unreliable;
  }
  return t;
}

void BM_RoomHostTick(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const bool encrypted = state.range(1) != 0;
  Room room;
  BareEnetRoom bare;
  if (!room.open(clients, encrypted) || !bare.open(clients)) {
    state.SkipWithError("the room did not open");
    return;
  }
  auto tick = [&](double* hostCpu, double* bareCpu) {
    const Traffic hostBefore = sentBy(*room.host), clientsBefore = sentByClients(room);
    room.frame(true, hostCpu);
    const Traffic hostAfter = sentBy(*room.host), clientsAfter = sentByClients(room);
    // The same payload as the session's, a client's share each way.
    const auto share = [&](std::uint64_t after, std::uint64_t before) {
      return static_cast<std::size_t>((after - before) / static_cast<std::uint64_t>(clients));
    };
    bare.clientsTick(share(clientsAfter.reliable, clientsBefore.reliable),
                     share(clientsAfter.unreliable, clientsBefore.unreliable));
    const double cpu = threadSeconds();
    bare.hostTick(share(hostAfter.reliable, hostBefore.reliable), share(hostAfter.unreliable, hostBefore.unreliable));
    if (bareCpu) *bareCpu += threadSeconds() - cpu;
  };
  for (int i = 0; i < 30; ++i) tick(nullptr, nullptr);  // warm: buffers and caches as in a running room

  const std::uint64_t hostBytes = room.host->wireBytesSent(), bareBytes = bare.hostWireBytesSent();
  const std::uint64_t hostDatagrams = room.host->transport->stats().datagramsSent;
  const std::uint64_t bareDatagrams = bare.hostDatagramsSent();
  const auto start = std::chrono::steady_clock::now();
  double hostCpu = 0, bareCpu = 0;
  for (auto _ : state) {
    double cpu = 0;
    tick(&cpu, &bareCpu);
    hostCpu += cpu;
    state.SetIterationTime(cpu);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double ticks = static_cast<double>(state.iterations());
  const double perClient = seconds * clients;
  const double hostRate = static_cast<double>(room.host->wireBytesSent() - hostBytes) / perClient;
  const double bareRate = static_cast<double>(bare.hostWireBytesSent() - bareBytes) / perClient;
  state.counters["host_us_per_tick"] = hostCpu / ticks * 1e6;
  state.counters["bare_us_per_tick"] = bareCpu / ticks * 1e6;
  state.counters["cpu_vs_bare"] = bareCpu > 0 ? hostCpu / bareCpu : 0;
  state.counters["B_per_s_per_client"] = hostRate;
  state.counters["bare_B_per_s_per_client"] = bareRate;
  state.counters["bytes_vs_bare"] = bareRate > 0 ? hostRate / bareRate : 0;
  // Datagrams the host sends a client each tick: its batches (in as few as the MTU allows) and ENet's acknowledgements.
  const double perClientTick = ticks * clients;
  state.counters["datagrams_per_client_tick"] =
      static_cast<double>(room.host->transport->stats().datagramsSent - hostDatagrams) / perClientTick;
  state.counters["bare_datagrams_per_client_tick"] =
      static_cast<double>(bare.hostDatagramsSent() - bareDatagrams) / perClientTick;
}
BENCHMARK(BM_RoomHostTick)
    ->ArgNames({"clients", "encrypted"})
    ->Args({2, 0})->Args({8, 0})->Args({32, 0})->Args({2, 1})->Args({8, 1})->Args({32, 1})
    ->Iterations(kMeasuredTicks)->Repetitions(3)->ReportAggregatesOnly(true)->UseManualTime();

/// From the join (the client starting, what the join button ends in) to the
/// joiner seeing every bike of the room and its own: the handshake, the
/// welcome, every spawn and the joiner's own bike spawned back to it.
void BM_RoomJoin(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  double joinSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    Room room;
    BareEnetRoom bare;
    if (!room.open(players - 1, true) || !bare.open(players - 1)) {
      state.SkipWithError("the room did not open");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!room.join()) {
      state.SkipWithError("the joiner never saw the room");
      return;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double bareTook = bare.join();
    if (bareTook < 0) {
      state.SkipWithError("the bare ENet client never connected");
      return;
    }
    joinSeconds += took;
    bareSeconds += bareTook;
    state.SetIterationTime(took);
  }
  state.counters["join_ms"] = joinSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["bare_connect_ms"] = bareSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["join_vs_bare"] = bareSeconds > 0 ? joinSeconds / bareSeconds : 0;
}
BENCHMARK(BM_RoomJoin)
    ->ArgName("players")->Arg(2)->Arg(8)->Arg(32)
    ->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
