// What one bike's replicated state costs: bytes on the wire per second at the
// 30 Hz network tick against the raw payload of the values that changed, and
// the host's CPU per tick with 2, 8 and 32 clients against the same frame
// with no session (every bike changing every tick in both).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/net/NetTransform.h"
#include "core/net/Replicated.h"
#include "core/scene/Engine.h"
#include "platform/enet/EnetTransport.h"
#include "platform/sodium/SodiumCipherSuite.h"

using namespace openride;
using namespace openride::net;

namespace {

constexpr float kTick = 1.0f / 30;

/// The bike controller's six replicated variables.
class BikeState : public NetComponent {
 public:
  OPENRIDE_COMPONENT(BikeState)
  Replicated<float> customLeanAxis{this, 0.0f};
  Replicated<float> rawCustomAccelerationAxis{this, 0.0f};
  Replicated<float> pickUpSpeed{this, 0.0f};
  Replicated<float> deltaAngularVelocity{this, 0.0f};
  Replicated<FixedString32> playerName{this, FixedString32("Guest")};
  Replicated<FixedString512> message{this, FixedString512("")};

  /// Rides: every float and the pose change, as they do at speed.
  void ride(int step) {
    const float t = static_cast<float>(step) * kTick;
    customLeanAxis = std::sin(t);
    rawCustomAccelerationAxis = step % 2 ? 2.0f : 1.9f;
    pickUpSpeed = 0.5f + 0.4f * std::sin(t * 0.5f);
    deltaAngularVelocity = 30 + std::sin(t * 3);
    transform().setPositionAndRotation(Vec3{t * 10, 0.5f, t * 2}, Quat::euler(0, t * 20, std::sin(t) * 15));
  }
};

/// Bytes the values that change each tick hold: four floats and a pose.
constexpr double kRawBytesPerTick = 4 * 4 + 40;

struct Game {
  Engine engine;
  NetManager* manager = nullptr;
  enet::EnetTransport* transport = nullptr;

  explicit Game(CipherSuite* cipher) {
    engine.makeCurrent();
    SceneObject& mp = engine.createObject("Multiplayer");
    transport = &mp.addComponent<enet::EnetTransport>();
    transport->setCipherSuite(cipher);
    manager = &mp.addComponent<NetManager>();
    manager->playerTemplate = "Bike";
    manager->registerTemplate("Bike", [](Engine& e) -> SceneObject& {
      SceneObject& o = e.createObject("Bike");
      o.addComponent<NetObject>();
      o.addComponent<BikeState>();
      o.addComponent<NetTransform>().interpolate = false;
      return o;
    });
  }
  BikeState* ownBike() {
    for (BikeState* b : engine.findAll<BikeState>()) {
      if (b->isSpawned() && b->isOwner()) return b;
    }
    return nullptr;
  }
  std::size_t bikes() { return engine.findAll<BikeState>().size(); }
};

struct Room {
  sodium::SodiumCipherSuite cipher;
  std::unique_ptr<Game> host;
  std::vector<std::unique_ptr<Game>> clients;

  bool open(int clientCount, bool encrypted) {
    DirectConnectionData listen;
    listen.address = "127.0.0.1";
    listen.port = 0;
    listen.connectionType = encrypted ? kEncryptedConnectionType : "";
    host = std::make_unique<Game>(&cipher);
    host->transport->setDirectConnectionData(listen);
    if (!host->manager->startHost()) return false;
    for (int i = 0; i < clientCount; ++i) {
      auto c = std::make_unique<Game>(&cipher);
      DirectConnectionData to = listen;
      to.port = host->transport->boundPort();
      c->transport->setDirectConnectionData(to);
      if (!c->manager->startClient()) return false;
      clients.push_back(std::move(c));
    }
    const std::size_t everyone = static_cast<std::size_t>(clientCount) + 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      frame();
      bool ready = host->bikes() == everyone;
      for (auto& c : clients) ready = ready && c->bikes() == everyone && c->ownBike();
      if (ready) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  void frame() {
    host->engine.runFrame(kTick);
    for (auto& c : clients) c->engine.runFrame(kTick);
  }
};

void BM_BikeStateWireBytesPerSecond(benchmark::State& state) {
  const bool encrypted = state.range(0) != 0;
  Room room;
  if (!room.open(1, encrypted)) {
    state.SkipWithError("the room did not open");
    return;
  }
  Game& rider = *room.clients[0];
  BikeState* bike = rider.ownBike();
  // Let the connection settle so only riding traffic is counted.
  for (int i = 0; i < 30; ++i) room.frame();
  const auto before = rider.transport->stats().bytesSent;
  int step = 0;
  for (auto _ : state) {
    rider.engine.makeCurrent();
    bike->ride(++step);
    room.frame();
  }
  const double seconds = step * kTick;
  const double wire = static_cast<double>(rider.transport->stats().bytesSent - before) / seconds;
  const double raw = kRawBytesPerTick * 30;
  state.counters["wire_B_per_s"] = wire;
  state.counters["raw_B_per_s"] = raw;
  state.counters["wire_vs_raw"] = wire / raw;
}
BENCHMARK(BM_BikeStateWireBytesPerSecond)->ArgName("encrypted")->Arg(0)->Arg(1)->Iterations(900);

/// Seconds per frame of a game with `bikes` riding bikes and no session.
double offlineFrameSeconds(int bikes, int frames) {
  Engine engine;
  std::vector<BikeState*> states;
  for (int i = 0; i < bikes; ++i) {
    SceneObject& o = engine.createObject("Bike");
    o.addComponent<NetObject>();
    states.push_back(&o.addComponent<BikeState>());
    o.addComponent<NetTransform>();
  }
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    for (BikeState* s : states) s->ride(f);
    engine.runFrame(kTick);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_HostCpuPerTick(benchmark::State& state) {
  const int clientCount = static_cast<int>(state.range(0));
  Room room;
  if (!room.open(clientCount, false)) {
    state.SkipWithError("the room did not open");
    return;
  }
  std::vector<BikeState*> riders;
  for (auto& c : room.clients) riders.push_back(c->ownBike());
  BikeState* hostBike = room.host->ownBike();
  int step = 0;
  double hostSeconds = 0;
  for (auto _ : state) {
    ++step;
    for (std::size_t i = 0; i < riders.size(); ++i) {
      room.clients[i]->engine.makeCurrent();
      riders[i]->ride(step);
      room.clients[i]->engine.runFrame(kTick);
    }
    room.host->engine.makeCurrent();
    hostBike->ride(step);
    const auto start = std::chrono::steady_clock::now();
    room.host->engine.runFrame(kTick);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    hostSeconds += took;
    state.SetIterationTime(took);
  }
  const double perTick = hostSeconds / step;
  const double baseline = offlineFrameSeconds(clientCount + 1, 300);
  state.counters["host_us_per_tick"] = perTick * 1e6;
  state.counters["offline_us_per_frame"] = baseline * 1e6;
  state.counters["vs_offline"] = perTick / baseline;
}
BENCHMARK(BM_HostCpuPerTick)->ArgName("clients")->Arg(2)->Arg(8)->Arg(32)->UseManualTime()->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
