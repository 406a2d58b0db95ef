#pragma once
// The two ends of a relayed conversation, for the relay benchmarks: our
// relay's host and client, a TURN allocation with a channel to a plain UDP
// peer, and the plain UDP echo both are measured against. Each relay carries a
// datagram in one receive and one send on its side, so both are driven through
// the same pattern: senders on threads of their own, each draining its receiver.
#include <netinet/in.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "bench/services/ShippedServer.h"
#include "bench/services/TurnClient.h"
#include "platform/relay/RelayDatagramClient.h"

namespace openride::bench {

/// The relay sockets' binding proof, as the game computes it.
const services::MessageAuthenticator& relayAuthenticator();

/// A host allocation at `server` and one client joined to it, both bound.
/// Throws std::runtime_error when the relay does not bind them.
struct RelayPair {
  relay::RelayDatagramClient host{relayAuthenticator()}, client{relayAuthenticator()};
  explicit RelayPair(ShippedServer& server);
};

/// A loopback UDP socket that sends every datagram back to its sender, on a thread.
class UdpEcho {
 public:
  UdpEcho();
  ~UdpEcho();
  UdpEcho(const UdpEcho&) = delete;
  UdpEcho& operator=(const UdpEcho&) = delete;
  const sockaddr_in& address() const { return address_; }

 private:
  int socket_ = -1;
  sockaddr_in address_{};
  std::atomic<bool> running_{true};
  std::thread thread_;
};

/// A plain UDP socket on loopback with a 4 MB receive buffer (a burst fits).
class UdpSocket {
 public:
  UdpSocket();
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  int handle() const { return socket_; }
  sockaddr_in address() const;
  /// Sends every later send() to `to`, and takes only its datagrams.
  void connectTo(const sockaddr_in& to);
  /// One round trip through a UdpEcho: whether the same size came back within a second.
  bool roundTrip(const std::uint8_t* data, std::size_t size);

 private:
  int socket_ = -1;
};

/// One sender and its receiver through a relay.
class ForwardRoom {
 public:
  virtual ~ForwardRoom() = default;
  virtual void send(const std::uint8_t* data, std::size_t size) = 0;
  /// Datagrams that reached the receiver since the last call, without waiting.
  virtual std::int64_t drain() = 0;
};

/// Our relay: client -> relay -> host.
class RelayRoom final : public ForwardRoom {
 public:
  explicit RelayRoom(ShippedServer& server);
  void send(const std::uint8_t* data, std::size_t size) override;
  std::int64_t drain() override;

 private:
  RelayPair pair_;
};

/// The TURN server: allocation -> channel -> a plain UDP receiver.
class TurnRoom final : public ForwardRoom {
 public:
  TurnRoom(const sockaddr_in& server, const TurnCredential& credential);
  void send(const std::uint8_t* data, std::size_t size) override;
  std::int64_t drain() override;

 private:
  static constexpr std::uint16_t kChannel = 0x4000;
  UdpSocket receiver_;
  TurnClient sender_;
};

struct ForwardCount {
  double perSecond = 0;  // datagrams reaching the receivers
  double delivered = 0;  // of those sent, the fraction that arrived
};
/// Every room's sender, each on a thread of its own (pinned to `senderCores`
/// unless empty), sends groups of 32 and drains its receiver for `duration`.
ForwardCount forwardRate(const std::vector<std::unique_ptr<ForwardRoom>>& rooms, std::chrono::milliseconds duration,
                         const std::vector<int>& senderCores = {});

/// The first `count` cores this program may run on.
std::vector<int> firstCores(int count);
/// The cores this program may run on apart from `taken`.
std::vector<int> coresBesides(const std::vector<int>& taken);
/// Pins every thread of process `pid` to `cores`, so two servers compared run
/// on the same ones; `pid` 0 pins only the calling thread.
void pinThreads(pid_t pid, const std::vector<int>& cores);

}  // namespace openride::bench
