#pragma once
// Carries ENet's datagrams between ENet and the outer link, sealing and
// opening each one when the connection is encrypted.
//
// ENet offers no hook on the datagrams it sends, so it runs on a loopback
// socket and this bridge stands in for its peers: every remote peer gets a
// loopback "route" socket that ENet talks to as if it were that peer. A route
// owns the peer's SecureSession (key agreement, sealing, replay window). A
// datagram that fails authentication, or is not of the protocol, closes that
// route alone and is reported, so the transport drops that one connection.
// Without a cipher the bridge forwards datagrams unchanged.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "core/net/CipherSuite.h"
#include "core/net/SecureSession.h"
#include "core/time/Result.h"
#include "platform/enet/OuterLink.h"

namespace openride::enet {

class DatagramBridge {
 public:
  struct Closed {
    std::uint16_t routePort = 0;  // the loopback port ENet knows the peer by
    std::string reason;
  };

  /// `cipher` null: plain forwarding. `maxRoutes` bounds what strangers can make the host open.
  DatagramBridge(OuterLink& link, net::CipherSuite* cipher, bool hostSide, std::size_t maxRoutes);
  ~DatagramBridge();
  DatagramBridge(const DatagramBridge&) = delete;
  DatagramBridge& operator=(const DatagramBridge&) = delete;

  /// Where ENet's own socket is: the routes forward to it.
  void setEnetAddress(const ENetAddress& address) { enetAddress_ = address; }
  /// Client side: the route to the host; ENet connects to `routeAddress`.
  Result<ENetAddress> addHostRoute(std::uint64_t hostKey);
  /// Moves every waiting datagram both ways; routes closed for bad input go to `closed`.
  void pump(std::vector<Closed>& closed);
  /// Drops the route ENet knows by `routePort` (its peer went away).
  void forget(std::uint16_t routePort);
  std::size_t routeCount() const { return routes_.size(); }

 private:
  struct Route {
    std::uint64_t key = 0;
    ENetSocket socket = ENET_SOCKET_NULL;
    std::uint16_t port = 0;
    std::unique_ptr<net::SecureSession> session;
    std::vector<std::vector<std::uint8_t>> waiting;  // ENet's datagrams before the keys are agreed
    std::chrono::steady_clock::time_point lastHello{};
    std::chrono::steady_clock::time_point lastHeard{};  // last datagram that was not noise
  };

  Result<Route*> openRoute(std::uint64_t key);
  void closeRoute(std::uint64_t key);
  void fromOutside(std::uint64_t key, const std::uint8_t* data, std::size_t size, std::vector<Closed>& closed);
  void fromEnet(Route& route);
  void toEnet(Route& route, const std::uint8_t* data, std::size_t size);
  void toOutside(Route& route, const std::uint8_t* data, std::size_t size);

  OuterLink* link_;
  net::CipherSuite* cipher_;
  bool hostSide_;
  std::size_t maxRoutes_;
  ENetAddress enetAddress_{};
  std::map<std::uint64_t, std::unique_ptr<Route>> routes_;
  std::map<std::uint16_t, std::uint64_t> keyOfPort_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace openride::enet
