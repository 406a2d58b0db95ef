#pragma once
// A small world for the network tests, shared by the in-process tests and
// the host process: a per-player object that asks the host for a bike (as the
// game's player spawner does) and a bike with replicated state and a
// NetTransform. Each Peer is one game: its own Engine, manager and transport.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/net/MessageCodec.h"
#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/net/NetTransform.h"
#include "core/net/Replicated.h"
#include "core/scene/Engine.h"
#include "platform/enet/EnetTransport.h"
#include "platform/sodium/SodiumCipherSuite.h"

namespace openride::nettest {

using namespace openride::net;

inline constexpr std::uint32_t kSpawnPlayerRequest = 3411413528u;
inline constexpr std::uint32_t kStopHostRequest = 77;
inline constexpr std::uint32_t kSuggestLeanRequest = 78;

class RiderState : public NetComponent {
 public:
  OPENRIDE_COMPONENT(RiderState)
  Replicated<float> lean{this, 0.0f};
  Replicated<FixedString32> playerName{this, FixedString32("")};
  Replicated<bool> dislodged{this, false};
  Replicated<std::int32_t> active{this, -1};
  /// Every change handler call on this copy, as "name previous->current".
  std::vector<std::string> changes;
  /// The host's copy: every lean its owner suggested by server request.
  std::vector<float> suggestedLeans;

  void onCreate() override {
    defineServerRequest(kSuggestLeanRequest, [this](ByteReader& in, const ServerRequestContext&) {
      const float v = in.readFloat();
      if (in.ok()) suggestedLeans.push_back(v);
    });
    lean.addChangeHandler([this](float p, float c) { record("lean", std::to_string(p), std::to_string(c)); });
    playerName.addChangeHandler(
        [this](const FixedString32& p, const FixedString32& c) { record("name", p.str(), c.str()); });
    dislodged.addChangeHandler([this](bool p, bool c) { record("dislodged", p ? "1" : "0", c ? "1" : "0"); });
    active.addChangeHandler([this](int p, int c) { record("active", std::to_string(p), std::to_string(c)); });
  }

 private:
  void record(const char* what, const std::string& p, const std::string& c) {
    changes.push_back(std::string(what) + " " + p + "->" + c);
  }
};

/// The per-player object: its owner asks the host to spawn its bike.
class PlayerProbe : public NetComponent {
 public:
  OPENRIDE_COMPONENT(PlayerProbe)
  bool stopRequested = false;

  void onCreate() override {
    defineServerRequest(kSpawnPlayerRequest, [this](ByteReader& in, const ServerRequestContext& ctx) {
      const std::uint64_t playerId = in.readVarUInt();
      if (!in.ok() || playerId != ctx.senderClientId) return;
      NetManager* m = netManager();
      SceneObject* bike = m->instantiate("Bike", Vec3{float(playerId) * 3, 0, 0});
      if (bike) bike->component<NetObject>()->spawnAsPlayerObject(playerId, false);
    });
    defineServerRequest(kStopHostRequest, [this](ByteReader&, const ServerRequestContext&) { stopRequested = true; });
  }
  void onStart() override {
    if (!isOwner()) return;
    ByteWriter params;
    params.writeVarUInt(ownerClientId());
    sendServerRequest(kSpawnPlayerRequest, params);
  }
};

inline void registerTemplates(NetManager& manager) {
  manager.registerTemplate("Player", [](Engine& e) -> SceneObject& {
    SceneObject& o = e.createObject("Player");
    o.addComponent<NetObject>();
    o.addComponent<PlayerProbe>();
    return o;
  });
  manager.registerTemplate("Bike", [](Engine& e) -> SceneObject& {
    SceneObject& o = e.createObject("Bike");
    o.addComponent<NetObject>();
    o.addComponent<RiderState>();
    o.addComponent<NetTransform>();
    return o;
  });
}

struct Peer {
  Engine engine;
  NetManager* manager = nullptr;
  enet::EnetTransport* transport = nullptr;

  explicit Peer(net::CipherSuite* cipher = nullptr) {
    engine.makeCurrent();
    SceneObject& mp = engine.createObject("Multiplayer");
    mp.setTag("MultiplayerObj");
    transport = &mp.addComponent<enet::EnetTransport>();
    transport->setCipherSuite(cipher);
    manager = &mp.addComponent<NetManager>();
    manager->playerTemplate = "Player";
    registerTemplates(*manager);
  }

  /// The spawned bike owned by `client` on this peer, or null.
  RiderState* bikeOf(std::uint64_t client) {
    for (RiderState* r : engine.findAll<RiderState>()) {
      if (r->isSpawned() && r->ownerClientId() == client) return r;
    }
    return nullptr;
  }
  std::size_t count(const char* templateName) {
    std::size_t n = 0;
    for (NetObject* o : engine.findAll<NetObject>()) n += o->isSpawned() && o->templateName == templateName;
    return n;
  }
};

/// Starts `host` listening on a free loopback port, unencrypted.
inline bool startPlainHost(Peer& host) {
  host.engine.makeCurrent();
  host.transport->setConnectionData("127.0.0.1", 0);
  return host.manager->startHost();
}

/// Sends `m` to the client's host as it is, past every check a well-behaved
/// client makes on its own side (as a modified client would).
inline void sendAsIs(Peer& client, const NetMessage& m) {
  const auto bytes = MessageCodec::encode(m);
  client.transport->send(client.manager->hostConnection(), Channel::Reliable, bytes.data(), bytes.size());
  client.transport->flush();
}

/// Runs every peer's frames (1/60 s each) until `done` holds or `seconds` of
/// real time pass; `between` runs after each round (a proxy's pump).
inline bool runUntil(const std::vector<Peer*>& peers, const std::function<bool()>& done, double seconds = 20,
                     const std::function<void()>& between = {}) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    for (Peer* p : peers) p->engine.runFrame(1.0f / 60);
    if (between) between();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

/// Runs frames for a while, for "nothing more happens" checks.
inline void runFor(const std::vector<Peer*>& peers, double seconds, const std::function<void()>& between = {}) {
  runUntil(peers, [] { return false; }, seconds, between);
}

}  // namespace openride::nettest
