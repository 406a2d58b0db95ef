/*
 * Runs a host game and its clients in one process, each with its own engine, stepped in turn on
 * one thread. Room::open() starts the host and admits clients until every game sees every bike;
 * Room::frame() then advances the clients and the host by one paced tick, timing the host's engine
 * frame alone. An engine is made current before it is stepped.
 */
#include "bench/net/BenchRoom.h"

#include <ctime>
#include <thread>

#include "core/net/NetObject.h"
#include "core/net/NetTransform.h"

namespace openride::bench {

// The pose and axes depend on the step number alone, so equal steps give equal motion. The
// throttle value differs on each consecutive step: 1.9 on step 8, 2.0 on step 9.
void BikeState::ride(int step) {
  const float t = static_cast<float>(step) * kTick;
  customLeanAxis = std::sin(t);
  rawCustomAccelerationAxis = step % 2 ? 2.0f : 1.9f;
  pickUpSpeed = 0.5f + 0.4f * std::sin(t * 0.5f);
  deltaAngularVelocity = 30 + std::sin(t * 3);
  transform().setPositionAndRotation(Vec3{t * 10, 0.5f, t * 2}, Quat::euler(0, t * 20, std::sin(t) * 15));
}

Game::Game(net::CipherSuite* cipher) {
  engine.makeCurrent();
  SceneObject& mp = engine.createObject("Multiplayer");
  transport = &mp.addComponent<enet::EnetTransport>();
  transport->setCipherSuite(cipher);
  transport->maxClients = 40;
  manager = &mp.addComponent<net::NetManager>();
  manager->playerTemplate = "Bike";
  manager->registerTemplate("Bike", [](Engine& e) -> SceneObject& {
    SceneObject& o = e.createObject("Bike");
    o.addComponent<net::NetObject>();
    o.addComponent<BikeState>();
    o.addComponent<net::NetTransform>().interpolate = false;
    return o;
  });
}

// Null until this game's own bike has spawned, so callers check the result.
BikeState* Game::ownBike() {
  for (BikeState* b : engine.findAll<BikeState>()) {
    if (b->isSpawned() && b->isOwner()) return b;
  }
  return nullptr;
}

std::uint64_t Game::wireBytesSent() const {
  const net::TransportStats s = transport->stats();
  return s.bytesSent + kIpUdpHeaderBytes * s.datagramsSent;
}

std::uint64_t Game::messageBytesSent(net::Channel channel) const {
  return transport->stats().messageBytesSent[channel == net::Channel::Reliable ? 0 : 1];
}

void Pacer::wait() {
  // The deadline moves on from the previous deadline, not from now, so one late frame shortens the
  // following waits and the average rate holds. A deadline 40 ms past returns at once and is kept;
  // one 150 ms past is reset.
  next_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(kTick));
  const auto now = std::chrono::steady_clock::now();
  // Behind by more than a frame (a slow machine): start again from now rather than race to catch up.
  if (next_ < now - std::chrono::milliseconds(100)) next_ = now;
  std::this_thread::sleep_until(next_);
}

double threadSeconds() {
  timespec t{};
  // Counts CPU time of the calling thread only: sleeping and work done on other threads are left
  // out.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Needs the port that open() stored. A returned game has started but may not have joined yet;
// frames must run before its bike appears.
std::unique_ptr<Game> Room::makeClient() {
  auto c = std::make_unique<Game>(&cipher);
  net::DirectConnectionData to;
  to.address = "127.0.0.1";
  to.port = port;
  to.connectionType = encrypted ? net::kEncryptedConnectionType : "";
  c->transport->setDirectConnectionData(to);
  if (!c->manager->startClient()) return nullptr;
  return c;
}

bool Room::everyoneSeesEveryone() {
  // The host rides too: with 8 clients, each of the 9 games must hold 9 bikes, and each client
  // must own one of them.
  const std::size_t everyone = clients.size() + 1;
  if (host->bikes() != everyone) return false;
  for (auto& c : clients) {
    if (c->bikes() != everyone || !c->ownBike()) return false;
  }
  return true;
}

bool Room::open(int clientCount, bool encryptedRoom) {
  encrypted = encryptedRoom;
  net::DirectConnectionData listen;
  listen.address = "127.0.0.1";
  listen.port = 0;
  listen.connectionType = encrypted ? net::kEncryptedConnectionType : "";
  host = std::make_unique<Game>(&cipher);
  host->transport->setDirectConnectionData(listen);
  host->transport->maxPending = 8;
  if (!host->manager->startHost()) return false;
  // The listen port was 0, so the real one is known only once the host has started.
  port = host->transport->boundPort();
  pacer_.restart();
  // In waves no larger than the host's pending routes, as players arrive in a real room.
  while (static_cast<int>(clients.size()) < clientCount) {
    // With maxPending at 8, 20 clients arrive as 8, 8 and 4, each wave complete before the next
    // starts.
    const int wave = std::min(clientCount - static_cast<int>(clients.size()), host->transport->maxPending);
    for (int i = 0; i < wave; ++i) {
      auto c = makeClient();
      if (!c) return false;
      clients.push_back(std::move(c));
    }
    if (!runUntil([&] { return everyoneSeesEveryone(); }, 60)) return false;
  }
  return true;
}

bool Room::join(double timeoutSeconds) {
  auto c = makeClient();
  if (!c) return false;
  clients.push_back(std::move(c));
  Game& joiner = *clients.back();
  const std::size_t everyone = clients.size() + 1;
  // Waits for the newcomer's view only; the other games may not show its bike yet.
  return runUntil([&] { return joiner.bikes() == everyone && joiner.ownBike(); }, timeoutSeconds);
}

void Room::frame(bool ride, double* hostCpu, double* hostWall, bool hostRides) {
  pacer_.wait();
  ++step;
  for (auto& c : clients) {
    c->engine.makeCurrent();
    if (ride) {
      if (BikeState* b = c->ownBike()) b->ride(step);
    }
    c->engine.runFrame(kTick);
  }
  host->engine.makeCurrent();
  if (ride && hostRides) {
    if (BikeState* b = host->ownBike()) b->ride(step);
  }
  // The clocks start after pacing, the clients' frames and the host's ride. Results are added to
  // the caller's totals, so those must start at zero; a null pointer skips that measure.
  const double cpu = threadSeconds();
  const auto wall = std::chrono::steady_clock::now();
  host->engine.runFrame(kTick);
  if (hostCpu) *hostCpu += threadSeconds() - cpu;
  if (hostWall) *hostWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
}

}  // namespace openride::bench
