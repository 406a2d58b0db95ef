#pragma once
// A room of bikes for the network benchmarks: one host and its clients, each
// a game engine of its own with the real session on ENet over loopback UDP,
// all run from this thread at the real tick rate (so the transport's timed
// traffic, its pings and acknowledgements, is on the wire as in a game).
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/net/NetComponent.h"
#include "core/net/NetManager.h"
#include "core/net/Replicated.h"
#include "core/scene/Engine.h"
#include "platform/enet/EnetTransport.h"
#include "platform/sodium/SodiumCipherSuite.h"

namespace openride::bench {

/// The network tick, and the frame the benchmarks run: one tick a frame.
inline constexpr float kTick = 1.0f / 30;
/// What an IPv4 and a UDP header add to every datagram on a real link (bytes).
inline constexpr std::uint64_t kIpUdpHeaderBytes = 20 + 8;

/// The bike controller's six replicated variables, and a pose on the transform.
class BikeState : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(BikeState)
  net::Replicated<float> customLeanAxis{this, 0.0f};
  net::Replicated<float> rawCustomAccelerationAxis{this, 0.0f};
  net::Replicated<float> pickUpSpeed{this, 0.0f};
  net::Replicated<float> deltaAngularVelocity{this, 0.0f};
  net::Replicated<net::FixedString32> playerName{this, net::FixedString32("Guest")};
  net::Replicated<net::FixedString512> message{this, net::FixedString512("")};

  /// Rides: every float and the pose change, as they do at speed.
  void ride(int step);
};

/// Bytes the values that change each tick hold: four floats and a pose.
inline constexpr double kRawBytesPerTick = 4 * 4 + 40;

struct Game {
  Engine engine;
  net::NetManager* manager = nullptr;
  enet::EnetTransport* transport = nullptr;

  explicit Game(net::CipherSuite* cipher);
  BikeState* ownBike();
  std::size_t bikes() { return engine.findAll<BikeState>().size(); }
  /// Bytes this peer put on the wire, with the IP and UDP headers a real link adds.
  std::uint64_t wireBytesSent() const;
  /// Message bytes handed to the transport, both channels.
  std::uint64_t messageBytesSent(net::Channel channel) const;
};

/// Runs frames at the tick rate of the wall clock: wait() sleeps until the next frame is due.
class Pacer {
 public:
  void wait();
  void restart() { next_ = std::chrono::steady_clock::now(); }

 private:
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

/// CPU time this thread has used (s): what a frame cost, whatever else the machine runs.
double threadSeconds();

struct Room {
  sodium::SodiumCipherSuite cipher;
  bool encrypted = false;
  std::uint16_t port = 0;
  std::unique_ptr<Game> host;
  std::vector<std::unique_ptr<Game>> clients;
  int step = 0;

  /// A host and `clientCount` clients, every bike on every peer; false after a minute.
  bool open(int clientCount, bool encryptedRoom);
  /// One more client joins; true once it sees every bike of the room, its own included.
  bool join(double timeoutSeconds = 30);
  /// One paced frame of everyone: every client's bike rides (and the host's, with
  /// `hostRides`) and runs, then the host's, whose frame alone is timed into
  /// `hostCpu` (thread CPU) and `hostWall` when given.
  void frame(bool ride, double* hostCpu = nullptr, double* hostWall = nullptr, bool hostRides = true);
  /// Paced frames until `done` or `seconds` of wall clock.
  template <class Done> bool runUntil(Done done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      frame(false);
      if (done()) return true;
    }
    return false;
  }

 private:
  bool everyoneSeesEveryone();
  std::unique_ptr<Game> makeClient();
  Pacer pacer_;
};

}  // namespace openride::bench
