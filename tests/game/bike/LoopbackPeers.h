#pragma once
// Two worlds in one process joined by a real session over loopback UDP: the
// host and a client, each with its own engine, physics and ENet transport.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "platform/enet/EnetTransport.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::bike::test {

struct Peer {
  BikeWorld world;
  net::NetManager* manager = nullptr;
  enet::EnetTransport* transport = nullptr;

  Peer() {
    world.engine.makeCurrent();
    world.ground();
    SceneObject& mp = world.engine.createObject("Multiplayer");
    mp.setTag("MultiplayerObj");
    transport = &mp.addComponent<enet::EnetTransport>();
    manager = &mp.addComponent<net::NetManager>();
  }
  template <class T>
  T* find() {
    return world.engine.findFirst<T>();
  }
};

/// Runs both worlds a frame at a time until `done`, for at most `seconds` of wall-clock time.
inline bool runUntil(Peer& a, Peer& b, const std::function<bool()>& done, double seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    a.world.engine.makeCurrent();
    a.world.engine.runFrame(BikeWorld::kFrame);
    b.world.engine.makeCurrent();
    b.world.engine.runFrame(BikeWorld::kFrame);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

/// Runs exactly `count` frames of both worlds.
inline void runFrames(Peer& a, Peer& b, int count) {
  int n = 0;
  runUntil(a, b, [&] { return ++n >= count; });
}

/// Starts `host` on a free loopback port and connects `client` to it.
inline ::testing::AssertionResult connect(Peer& host, Peer& client) {
  host.world.engine.makeCurrent();
  host.transport->setConnectionData("127.0.0.1", 0);
  if (!host.manager->startHost()) return ::testing::AssertionFailure() << "the host did not start";
  client.world.engine.makeCurrent();
  client.transport->setConnectionData("127.0.0.1", host.transport->boundPort());
  if (!client.manager->startClient()) return ::testing::AssertionFailure() << "the client did not start";
  if (!runUntil(host, client, [&] { return client.manager->isConnectedClient(); }))
    return ::testing::AssertionFailure() << "the client never connected";
  return ::testing::AssertionSuccess();
}

/// The host spawns a bike of `templateName` at `at`; succeeds once the client's copy has started.
/// `dropControls`: the tests drive the host's axes themselves, and its touch controls would write over them.
inline ::testing::AssertionResult spawnBike(Peer& host, Peer& client, const std::string& templateName, const Vec3& at,
                                            bool dropControls = true) {
  host.world.engine.makeCurrent();
  SceneObject* made = host.manager->instantiate(templateName, at);
  if (!made) return ::testing::AssertionFailure() << "no template " << templateName;
  if (dropControls) BikeWorld::dropTouchControls(*made);
  if (!made->component<net::NetObject>()->spawn()) return ::testing::AssertionFailure() << "the host did not spawn it";
  if (!runUntil(host, client, [&] { return client.find<fisicaBIKES>() && client.find<fisicaBIKES>()->started(); }))
    return ::testing::AssertionFailure() << "the client's copy never started";
  return ::testing::AssertionSuccess();
}

/// The host spawns a moto at the origin.
inline ::testing::AssertionResult spawnMoto(Peer& host, Peer& client) {
  return spawnBike(host, client, "moto", {0, 0.33f, 0});
}

}  // namespace openride::bike::test
