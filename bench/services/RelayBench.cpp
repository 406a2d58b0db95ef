// The relay's figures on loopback, each against a baseline in the same run:
// - round trip through the relay, and through coturn's turnserver, against a
//   direct UDP echo (median and 99th percentile);
// - forwarding rate against direct UDP, and on every core against one;
// - forwarding rate against turnserver on the same cores, both driven by the
//   same senders and receivers.
// The turnserver figures are left out, with a note, where coturn is not installed.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/services/CoturnProcess.h"
#include "bench/services/RelayPeers.h"
#include "bench/services/ShippedServer.h"
#include "bench/services/TurnClient.h"

namespace {

using namespace openride;
using namespace openride::bench;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kNoCoturn = "turnserver not found on PATH: coturn's figures skipped (apt-get install coturn)";

// The host sends every datagram back to its sender, through the relay.
struct RelayEcho {
  ShippedServer server;
  RelayPair pair{server};
  std::atomic<bool> running{true};
  std::thread echo;

  RelayEcho() {
    echo = std::thread([this] {
      while (running) {
        auto event = pair.host.receive(50ms);
        if (event && event->type == relay::RelayEvent::Type::Data)
          pair.host.send(event->connectionId, event->payload.data(), event->payload.size());
      }
    });
  }
  ~RelayEcho() {
    running = false;
    echo.join();
  }
};

// A TURN allocation whose channel leads to a UDP echo: out through the relayed
// address and back, the same two passes through the server as RelayEcho.
struct TurnEcho {
  static constexpr std::uint16_t kChannel = 0x4000;
  CoturnProcess server;
  UdpEcho peer;
  TurnClient client{server.address(), server.credential()};

  explicit TurnEcho(const std::string& program)
      : server(program, static_cast<int>(std::thread::hardware_concurrency())) {
    client.allocate(5s);
    client.permit(peer.address());
    client.bindChannel(kChannel, peer.address());
  }
  bool roundTrip(const std::uint8_t* data, std::size_t size) {
    client.sendChannelData(kChannel, data, size);
    std::uint8_t buffer[2048];
    return client.receiveChannelData(buffer, sizeof buffer, 1s) == size;
  }
};

template <typename Step>
void timed(Latencies& into, Step step, std::int64_t& lost) {
  const auto start = Clock::now();
  const bool answered = step();
  into.add(microsSince(start));
  lost += answered ? 0 : 1;
}

void BM_RelayRoundTripVsCoturnAndDirect(benchmark::State& state) {
  RelayEcho relayed;
  UdpEcho echo;
  UdpSocket direct;
  direct.connectTo(echo.address());
  std::unique_ptr<TurnEcho> turn;
  try {
    if (auto program = CoturnProcess::find()) turn = std::make_unique<TurnEcho>(*program);
    else state.SetLabel(kNoCoturn);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  std::vector<std::uint8_t> payload(static_cast<std::size_t>(state.range(0)), 0x5a);
  Latencies directUs, relayUs, turnUs;
  std::int64_t lost = 0;
  for (auto _ : state) {
    timed(directUs, [&] { return direct.roundTrip(payload.data(), payload.size()); }, lost);
    timed(relayUs, [&] {
      relayed.pair.client.send(relaywire::kHostConnection, payload.data(), payload.size());
      auto reply = relayed.pair.client.receive(1s);
      return reply && reply->type == relay::RelayEvent::Type::Data;
    }, lost);
    if (turn) timed(turnUs, [&] { return turn->roundTrip(payload.data(), payload.size()); }, lost);
  }
  state.counters["direct_p50_us"] = directUs.at(0.5);
  state.counters["direct_p99_us"] = directUs.at(0.99);
  state.counters["relay_p50_us"] = relayUs.at(0.5);
  state.counters["relay_p99_us"] = relayUs.at(0.99);
  state.counters["relay_added_p50_us"] = relayUs.at(0.5) - directUs.at(0.5);
  state.counters["relay_added_p99_us"] = relayUs.at(0.99) - directUs.at(0.99);
  if (turn) {
    state.counters["coturn_p50_us"] = turnUs.at(0.5);
    state.counters["coturn_p99_us"] = turnUs.at(0.99);
    state.counters["coturn_added_p50_us"] = turnUs.at(0.5) - directUs.at(0.5);
    state.counters["coturn_added_p99_us"] = turnUs.at(0.99) - directUs.at(0.99);
    state.counters["relay_vs_coturn_p50"] = relayUs.at(0.5) / turnUs.at(0.5);
  }
  state.counters["lost"] = static_cast<double>(lost);
}
BENCHMARK(BM_RelayRoundTripVsCoturnAndDirect)->Arg(64)->Arg(1200)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Forwarding rate: bursts of datagrams client -> host (one way), counted at the host.
void BM_RelayForwardRateVsDirect(benchmark::State& state) {
  ShippedServer server;
  std::optional<RelayPair> relayed;
  try {
    relayed.emplace(server);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  UdpSocket sink, source;
  source.connectTo(sink.address());
  timeval timeout{0, 200000};
  setsockopt(sink.handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

  constexpr int kBurst = 2000;
  const std::vector<std::uint8_t> payload(200, 0x33);
  double relaySeconds = 0, directSeconds = 0;
  std::int64_t relayedCount = 0, directed = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kBurst; ++i) send(source.handle(), payload.data(), payload.size(), 0);
    std::uint8_t buffer[2048];
    for (int i = 0; i < kBurst && recv(sink.handle(), buffer, sizeof buffer, 0) > 0; ++i) ++directed;
    directSeconds += microsSince(start) / 1e6;
    start = Clock::now();
    // Paced in small groups so the measure is the relay's forwarding, not socket-buffer overflow.
    int received = 0;
    for (int i = 0; i < kBurst; ++i) {
      relayed->client.send(relaywire::kHostConnection, payload.data(), payload.size());
      if (i % 32 == 31)
        while (auto event = relayed->host.receive(0ms)) received += event->type == relay::RelayEvent::Type::Data;
    }
    while (received < kBurst) {
      auto event = relayed->host.receive(200ms);
      if (!event) break;
      received += event->type == relay::RelayEvent::Type::Data;
    }
    relayedCount += received;
    relaySeconds += microsSince(start) / 1e6;
  }
  const double relayRate = static_cast<double>(relayedCount) / relaySeconds;
  const double directRate = static_cast<double>(directed) / directSeconds;
  state.counters["relay_per_s"] = relayRate;
  state.counters["direct_per_s"] = directRate;
  state.counters["ratio"] = relayRate / directRate;
  state.counters["delivered"] =
      static_cast<double>(relayedCount) / static_cast<double>(state.iterations() * kBurst);
}
BENCHMARK(BM_RelayForwardRateVsDirect)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::vector<std::unique_ptr<ForwardRoom>> relayRooms(ShippedServer& server, int count) {
  std::vector<std::unique_ptr<ForwardRoom>> rooms;
  for (int i = 0; i < count; ++i) rooms.push_back(std::make_unique<RelayRoom>(server));
  return rooms;
}

// Many rooms at once: the relay's sockets on every core against one socket
// on one thread, both the shipped binary.
void BM_RelayForwardRateManyRoomsAllCoresVsOne(benchmark::State& state) {
  ShippedServer one({"--relay-threads", "1"});
  ShippedServer all;
  const int count = static_cast<int>(state.range(0));
  ForwardCount oneRate, allRate;
  try {
    auto oneRooms = relayRooms(one, count);
    auto allRooms = relayRooms(all, count);
    for (auto _ : state) {
      oneRate = forwardRate(oneRooms, 1500ms);
      allRate = forwardRate(allRooms, 1500ms);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.counters["one_thread_per_s"] = oneRate.perSecond;
  state.counters["all_cores_per_s"] = allRate.perSecond;
  state.counters["ratio"] = oneRate.perSecond > 0 ? allRate.perSecond / oneRate.perSecond : 0;
}
BENCHMARK(BM_RelayForwardRateManyRoomsAllCoresVsOne)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

// Our relay against turnserver with as many relay threads, every thread of
// both pinned to the same cores, each driven by the same count of senders on
// the other cores, so that the servers have theirs to themselves.
void BM_RelayForwardRateVsCoturnOnSameCores(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<int> cores = firstCores(static_cast<int>(state.range(1)));
  const int threads = static_cast<int>(cores.size());
  const std::vector<int> senderCores = coresBesides(cores);
  ForwardCount ours, theirs;
  try {
    ShippedServer server({"--relay-threads", std::to_string(threads)});
    auto rooms = relayRooms(server, count);
    pinThreads(server.process.pid(), cores);
    const auto program = CoturnProcess::find();
    std::unique_ptr<CoturnProcess> coturn;
    std::vector<std::unique_ptr<ForwardRoom>> turnRooms;
    if (program) {
      coturn = std::make_unique<CoturnProcess>(*program, threads);
      for (int i = 0; i < count; ++i)
        turnRooms.push_back(std::make_unique<TurnRoom>(coturn->address(), coturn->credential()));
      pinThreads(coturn->pid(), cores);
    } else {
      state.SetLabel(kNoCoturn);
    }
    for (auto _ : state) {
      ours = forwardRate(rooms, 1500ms, senderCores);
      if (coturn) theirs = forwardRate(turnRooms, 1500ms, senderCores);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.counters["cores"] = threads;
  state.counters["relay_per_s"] = ours.perSecond;
  state.counters["relay_delivered"] = ours.delivered;
  if (theirs.perSecond > 0) {
    state.counters["coturn_per_s"] = theirs.perSecond;
    state.counters["coturn_delivered"] = theirs.delivered;
    state.counters["ratio"] = ours.perSecond / theirs.perSecond;
  }
}
// {rooms, cores}: one core, where the per-datagram work shows, and four.
BENCHMARK(BM_RelayForwardRateVsCoturnOnSameCores)
    ->Args({8, 1})
    ->Args({8, 4})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
