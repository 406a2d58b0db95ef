#pragma once
// Carries ENet's datagrams between ENet and the outer link, sealing and
// opening each one when the connection is encrypted.
//
// The bridge is the tap on ENet's socket (SocketTap.h): ENet's sends come to
// it as calls and it hands ENet what came in, in this process. Every remote
// peer gets a "route", which ENet knows as an address of its own (a made-up
// loopback port) and which owns the peer's SecureSession (key agreement,
// sealing, replay window).
//
// On the host a route costs a session and an ENet peer, so strangers must not
// be able to make them: with a cipher, a Hello is first answered with a stateless cookie
// (HelloCookies) and only a Hello that echoes it opens a route. A new route
// is pending until ENet connects over it (confirm()); pending routes are
// capped apart from the clients', the oldest giving way to a newer one, and
// close after a few seconds. A datagram that fails authentication, is
// replayed or is not of the protocol is dropped and counted: anyone can send
// one from a client's address, so none may close a connection.
// Without a cipher the bridge forwards datagrams unchanged.
//
// ENet acknowledges what it receives at once, in a datagram of its own; the
// game sends its tick a moment later. A datagram of acknowledgements alone is
// held back until then and its acknowledgements ride in the next datagram
// ENet sends that peer (they stand alone in ENet's protocol, so any datagram
// may carry them), halving what a peer that hears and answers every tick
// costs in datagrams. releaseAcknowledgements() sends what found no ride.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "core/net/CipherSuite.h"
#include "core/net/HelloCookies.h"
#include "core/net/SecureSession.h"
#include "core/time/Result.h"
#include "platform/enet/OuterLink.h"
#include "platform/enet/SocketTap.h"

namespace openride::enet {

class DatagramBridge : public SocketTap {
 public:
  /// The clients' routes are bounded by ENet's own peer count: a route ENet
  /// has no peer for is never confirmed and closes as pending.
  struct Limits {
    std::size_t pending = 8;  // routes ENet has not connected over yet
    std::chrono::milliseconds pendingLifetime{3000};
    /// Largest datagram that held acknowledgements may grow (bytes): ENet's MTU.
    std::size_t datagramBytes = 1200;
  };

  /// `cipher` null: plain forwarding. `limits` bound what peers can make the host open.
  DatagramBridge(OuterLink& link, net::CipherSuite* cipher, bool hostSide, Limits limits);
  DatagramBridge(const DatagramBridge&) = delete;
  DatagramBridge& operator=(const DatagramBridge&) = delete;

  /// Client side: the route to the host, as the address ENet connects to.
  Result<ENetAddress> addHostRoute(std::uint64_t hostKey);
  /// Takes in what the outer link received, for ENet to read; keeps the routes and handshakes going.
  void pump();
  /// Puts on the wire what ENet sent since the last call.
  void flushSends() { link_->flushSends(); }
  /// Sends the held acknowledgements that no datagram of ENet's carried (call flushSends() after).
  void releaseAcknowledgements();

  int fromEnet(const ENetAddress& to, const ENetBuffer* buffers, std::size_t count) override;
  int toEnet(ENetAddress& from, ENetBuffer& buffer) override;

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
    std::uint16_t port = 0;  // the route's address as ENet knows it
    std::unique_ptr<net::SecureSession> session;
    std::vector<std::vector<std::uint8_t>> waiting;  // ENet's datagrams before the keys are agreed
    /// Acknowledgements waiting for a datagram to ride in: ENet's header for them, then the commands.
    std::vector<std::uint8_t> heldAcknowledgements;
    std::chrono::steady_clock::time_point lastHello{};
    std::chrono::steady_clock::time_point lastHeard{};  // last datagram that was not noise
    std::chrono::steady_clock::time_point opened{};
    bool confirmed = false;
  };

  Result<Route*> openRoute(std::uint64_t key);
  /// A port no open route has, for a new one.
  std::optional<std::uint16_t> freePort();
  void closeRoute(std::uint64_t key);
  /// Host: whether a stranger's datagram may open a route (answering its Hello when not).
  bool admitStranger(std::uint64_t key, const std::uint8_t* data, std::size_t size);
  /// Host: room for one more pending route, closing the oldest when full.
  void makeRoomForPending();
  void fromOutside(std::uint64_t key, const std::uint8_t* data, std::size_t size);
  /// Queues a datagram for ENet, as if `route`'s peer had sent it to ENet's socket.
  void queueForEnet(const Route& route, const std::uint8_t* data, std::size_t size);
  void toOutside(Route& route, const std::uint8_t* data, std::size_t size);
  /// Holds an acknowledgements-only datagram of ENet's for the route's next one.
  void holdAcknowledgements(Route& route, const std::uint8_t* data, std::size_t size);

  OuterLink* link_;
  net::CipherSuite* cipher_;
  bool hostSide_;
  Limits limits_;
  std::optional<net::HelloCookies> cookies_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::uint64_t refused_ = 0;
  std::map<std::uint64_t, std::unique_ptr<Route>> routes_;
  std::map<std::uint16_t, Route*> routeOfPort_;
  std::uint16_t nextPort_ = 1;
  std::vector<std::uint8_t> buffer_;
  // Kept from pump to pump, so a pump allocates nothing.
  std::vector<std::uint64_t> keys_;
  /// ENet's datagram in one piece, for sealing or sending; and sealed.
  std::vector<std::uint8_t> gathered_;
  std::vector<std::uint8_t> sealed_;
  /// What the last datagram from outside opened to.
  net::SecureSession::Received received_;
  /// Routes holding acknowledgements.
  std::vector<std::uint16_t> holding_;
  /// Datagrams waiting for ENet to read them: their bytes one after the other.
  struct ForEnet {
    std::size_t begin = 0;
    std::size_t size = 0;
    std::uint16_t port = 0;
  };
  std::vector<std::uint8_t> forEnetBytes_;
  std::vector<ForEnet> forEnet_;
  std::size_t forEnetNext_ = 0;
};

}  // namespace openride::enet
