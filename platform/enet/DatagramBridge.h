#pragma once
// Carries ENet's datagrams between ENet and the outer link, sealing and
// opening each one when the connection is encrypted.
//
// ENet offers no hook on the datagrams it sends, so it runs on a loopback
// socket and this bridge stands in for its peers: every remote peer gets a
// loopback "route" socket that ENet talks to as if it were that peer. A route
// owns the peer's SecureSession (key agreement, sealing, replay window).
//
// On the host a route costs a socket, so strangers must not be able to make
// them: with a cipher, a Hello is first answered with a stateless cookie
// (HelloCookies) and only a Hello that echoes it opens a route. A new route
// is pending until ENet connects over it (confirm()); pending routes are
// capped apart from the clients', the oldest giving way to a newer one, and
// close after a few seconds. A datagram that fails authentication, is
// replayed or is not of the protocol is dropped and counted: anyone can send
// one from a client's address, so none may close a connection.
// Without a cipher the bridge forwards datagrams unchanged.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>

#include <enet/enet.h>

#include "core/net/CipherSuite.h"
#include "core/net/HelloCookies.h"
#include "core/net/SecureSession.h"
#include "core/time/Result.h"
#include "platform/enet/OuterLink.h"

namespace openride::enet {

class DatagramBridge {
 public:
  /// The clients' routes are bounded by ENet's own peer count: a route ENet
  /// has no peer for is never confirmed and closes as pending.
  struct Limits {
    std::size_t pending = 8;  // routes ENet has not connected over yet
    std::chrono::milliseconds pendingLifetime{3000};
  };

  /// `cipher` null: plain forwarding. `limits` bound what peers can make the host open.
  DatagramBridge(OuterLink& link, net::CipherSuite* cipher, bool hostSide, Limits limits);
  ~DatagramBridge();
  DatagramBridge(const DatagramBridge&) = delete;
  DatagramBridge& operator=(const DatagramBridge&) = delete;

  /// Where ENet's own socket is: the routes forward to it.
  void setEnetAddress(const ENetAddress& address) { enetAddress_ = address; }
  /// Client side: the route to the host; ENet connects to `routeAddress`.
  Result<ENetAddress> addHostRoute(std::uint64_t hostKey);
  /// Moves every waiting datagram both ways.
  void pump();
  /// ENet connected over the route it knows by `routePort`: a client's from now on.
  void confirm(std::uint16_t routePort);
  /// Drops the route ENet knows by `routePort` (its peer went away).
  void forget(std::uint16_t routePort);
  std::size_t routeCount() const { return routes_.size(); }
  /// Datagrams dropped unread (forged, replayed, not of the protocol, from strangers).
  std::uint64_t refusedDatagrams() const { return refused_; }

 private:
  struct Route {
    std::uint64_t key = 0;
    ENetSocket socket = ENET_SOCKET_NULL;
    std::uint16_t port = 0;
    std::unique_ptr<net::SecureSession> session;
    std::vector<std::vector<std::uint8_t>> waiting;  // ENet's datagrams before the keys are agreed
    std::chrono::steady_clock::time_point lastHello{};
    std::chrono::steady_clock::time_point lastHeard{};  // last datagram that was not noise
    std::chrono::steady_clock::time_point opened{};
    bool confirmed = false;
  };

  Result<Route*> openRoute(std::uint64_t key);
  void closeRoute(std::uint64_t key);
  /// Host: whether a stranger's datagram may open a route (answering its Hello when not).
  bool admitStranger(std::uint64_t key, const std::uint8_t* data, std::size_t size);
  /// Host: room for one more pending route, closing the oldest when full.
  void makeRoomForPending();
  void fromOutside(std::uint64_t key, const std::uint8_t* data, std::size_t size);
  /// Moves what ENet sent to every route that has some: one readiness check for all.
  void drainRoutes();
  void fromEnet(Route& route);
  void toEnet(Route& route, const std::uint8_t* data, std::size_t size);
  void toOutside(Route& route, const std::uint8_t* data, std::size_t size);

  OuterLink* link_;
  net::CipherSuite* cipher_;
  bool hostSide_;
  Limits limits_;
  std::optional<net::HelloCookies> cookies_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::uint64_t refused_ = 0;
  ENetAddress enetAddress_{};
  std::map<std::uint64_t, std::unique_ptr<Route>> routes_;
  std::map<std::uint16_t, std::uint64_t> keyOfPort_;
  std::vector<std::uint8_t> buffer_;
  // Kept from pump to pump, so a pump allocates nothing.
  std::vector<std::uint64_t> keys_;
  std::vector<pollfd> readiness_;
  std::vector<Route*> polled_;
  /// ENet's datagrams to one route, read many to a system call.
  static constexpr std::size_t kRouteBatch = 16;
  static constexpr std::size_t kRouteSlot = 4096;
  std::vector<std::uint8_t> routeSlots_ = std::vector<std::uint8_t>(kRouteBatch * kRouteSlot);
  std::array<mmsghdr, kRouteBatch> routeHeaders_{};
  std::array<iovec, kRouteBatch> routeVectors_{};
  std::array<sockaddr_in, kRouteBatch> routeFrom_{};
};

}  // namespace openride::enet
