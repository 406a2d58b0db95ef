#pragma once
// The Transport on ENet: channel 0 reliable and ordered, channel 1
// unreliable and sequenced. ENet's socket is tapped (SocketTap.h) by a
// DatagramBridge, which faces the network through a UDP socket (direct
// connections) or the relay's socket, and seals every datagram when the
// connection type is "dtls". Single-threaded: poll() services everything
// without blocking, from the engine's NetworkReceive stage.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <enet/enet.h>

#include "core/net/CipherSuite.h"
#include "core/net/Transport.h"
#include "platform/enet/DatagramBridge.h"
#include "platform/enet/OuterLink.h"

namespace openride::enet {

class EnetTransport : public net::Transport {
 public:
  OPENRIDE_COMPONENT(EnetTransport)

  /// Most clients a host accepts at once.
  int maxClients = 32;
  /// Silence after which a peer counts as gone (seconds).
  float timeoutSeconds = 10;
  /// Largest datagram ENet makes (bytes): room left below 1500 for sealing and relay framing.
  int mtu = 1200;
  /// Most routes open at once for peers that proved their address but have
  /// not connected yet, apart from the clients'.
  int maxPending = 8;
  /// Seconds a route may stay pending before it is closed.
  float pendingSeconds = 3;

  template <class F> void describe(F& f) {
    f("maxClients", maxClients);
    f("timeoutSeconds", timeoutSeconds);
    f("mtu", mtu);
    f("maxPending", maxPending);
    f("pendingSeconds", pendingSeconds);
  }

  ~EnetTransport() override;

  /// The cryptography for encrypted connections (the app gives platform/sodium's;
  /// when none is set, the engine's net::CipherSuite service is used).
  void setCipherSuite(net::CipherSuite* cipher) { cipher_ = cipher; }
  /// Makes the outer link for relay connections (a RelayLink over the relay's
  /// socket, see RelayLink.h); null with `error` when the relay refuses.
  /// Without a factory (set here or as the engine's RelayLinkFactory service),
  /// relay server data cannot be used.
  using RelayLinkFactory =
      std::function<Result<std::unique_ptr<OuterLink>>(const net::RelayServerData& data)>;
  void setRelayLinkFactory(RelayLinkFactory factory) { relayLinkFactory_ = std::move(factory); }

  Result<Done> startHost() override;
  Result<Done> startClient() override;
  void poll(std::vector<net::TransportEvent>& out) override;
  Result<Done> send(net::ConnectionId connection, net::Channel channel, const std::uint8_t* data,
                    std::size_t size) override;
  void flush() override;
  void disconnect(net::ConnectionId connection, const std::string& reason) override;
  void shutdown() override;
  bool running() const override { return host_ != nullptr; }
  std::uint16_t boundPort() const override { return boundPort_; }
  net::TransportStats stats() const override;
  /// Routes the bridge holds open: clients' and pending ones.
  std::size_t routeCount() const { return bridge_ ? bridge_->routeCount() : 0; }

  void onDestroy() override { shutdown(); }

 private:
  Result<Done> prepare(bool hostSide);
  /// Stops what was started and gives the reason, for the caller to return.
  Error fail(const std::string& message);
  void dropPeer(ENetPeer* peer);

  net::CipherSuite* cipher_ = nullptr;
  RelayLinkFactory relayLinkFactory_;
  std::unique_ptr<OuterLink> link_;
  std::unique_ptr<DatagramBridge> bridge_;
  ENetHost* host_ = nullptr;
  bool hostSide_ = false;
  std::uint16_t boundPort_ = 0;
  std::map<net::ConnectionId, ENetPeer*> peers_;
  net::ConnectionId nextConnection_ = 1;
  net::TransportStats finalStats_;
  /// Messages and their bytes by channel, for stats().
  std::uint64_t messagesSent_[2] = {0, 0};
  std::uint64_t messageBytesSent_[2] = {0, 0};
};

}  // namespace openride::enet
