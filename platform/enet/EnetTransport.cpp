/*
 * prepare() builds the same stack for host and client: an outer link, the bridge over it, and an
 * ENet host whose socket the bridge taps. Incoming datagrams climb that stack in poll() and come
 * out as events; messages given to send() wait in ENet until flush() or the next poll(). A
 * connection's id is kept both in peers_ and in the ENet peer itself, so either leads to the
 * other. shutdown() takes the stack down, and also runs before each start and after a failed one.
 */
#include "platform/enet/EnetTransport.h"

#include "core/scene/Engine.h"

#include "core/log/Log.h"
#include "core/net/MessageCodec.h"
#include "platform/enet/RelayLink.h"
#include "platform/enet/UdpLink.h"

namespace openride::enet {

namespace {
// ENet is initialised once per process, on first use; a failure is remembered and not tried again.
bool enetReady() {
  static const bool ready = enet_initialize() == 0;
  return ready;
}
// The data pointer holds the id as a number and points at nothing, so it must never be
// dereferenced.
net::ConnectionId idOf(const ENetPeer* peer) {
  return static_cast<net::ConnectionId>(reinterpret_cast<std::uintptr_t>(peer->data));
}
}  // namespace

EnetTransport::~EnetTransport() { shutdown(); }

Error EnetTransport::fail(const std::string& message) {
  shutdown();
  return Error{"net", message};
}

Result<Done> EnetTransport::prepare(bool hostSide) {
  shutdown();
  if (!enetReady()) return fail("ENet could not be initialised");
  // Transports made from scene files get the app's cipher suite and relay access.
  if (!cipher_ && Engine::hasCurrent()) cipher_ = Engine::current().service<net::CipherSuite>();
  if (!relayLinkFactory_ && Engine::hasCurrent()) {
    if (auto* factory = Engine::current().service<RelayLinkFactory>()) relayLinkFactory_ = *factory;
  }
  if (encrypted() && !cipher_) return fail("the connection type \"dtls\" needs a cipher suite, and none was given");
  if (Result<Done> taps = socketTapsWork(); !taps) return fail(taps.error().message);
  hostSide_ = hostSide;
  if (usesRelay()) {
    if (!relayLinkFactory_) return fail("relay server data was given but this game cannot reach a relay");
    Result<std::unique_ptr<OuterLink>> relayLink = relayLinkFactory_(relayServerData());
    if (!relayLink) return fail("the relay refused the connection: " + relayLink.error().message);
    link_ = std::move(relayLink.value());
  } else {
    auto udp = std::make_unique<UdpLink>();
    const auto& direct = directConnectionData();
    // A client asks for no address and port 0, since nobody has to know where it listens.
    const std::string bindAddress = hostSide ? (direct.listenAddress.empty() ? direct.address : direct.listenAddress) : "";
    if (Result<Done> opened = udp->open(bindAddress, hostSide ? direct.port : 0); !opened)
      return fail(opened.error().message);
    boundPort_ = udp->boundPort();
    link_ = std::move(udp);
  }
  ENetAddress loopback;
  // Port 0 lets the system pick a free one, so several transports can run on one machine.
  enet_address_set_host_ip(&loopback, "127.0.0.1");
  loopback.port = 0;
  // A client needs one peer slot, for its host. Two is the channel count, and the zeros leave
  // bandwidth unlimited.
  host_ = enet_host_create(&loopback, hostSide ? static_cast<std::size_t>(maxClients) : 1, 2, 0, 0);
  if (!host_) return fail("cannot create the ENet host");
  host_->mtu = static_cast<enet_uint32>(mtu);
  // ENet would reassemble and queue up to 32 MB from a peer; no message of ours comes near that.
  host_->maximumPacketSize = net::MessageLimits::kMaxMessageBytes;
  host_->maximumWaitingData = 4 * net::MessageLimits::kMaxMessageBytes;
  DatagramBridge::Limits limits;
  // The floor of 1 also keeps a negative setting from turning into a huge unsigned count.
  limits.pending = static_cast<std::size_t>(std::max(1, maxPending));
  limits.pendingLifetime = std::chrono::milliseconds(static_cast<int>(pendingSeconds * 1000));
  limits.datagramBytes = static_cast<std::size_t>(mtu);
  // The bridge keeps a plain pointer to the link, so the link must outlive it.
  bridge_ = std::make_unique<DatagramBridge>(*link_, encrypted() ? cipher_ : nullptr, hostSide, limits);
  // ENet's socket only names the host from now on: its datagrams go through the bridge.
  tapSocket(host_->socket, bridge_.get());
  return Done{};
}

Result<Done> EnetTransport::startHost() { return prepare(true); }

Result<Done> EnetTransport::startClient() {
  if (auto prepared = prepare(false); !prepared) return prepared;
  // Over a relay the host has a fixed key, so there is no address to resolve.
  std::uint64_t hostKey = kRelayHostPeer;
  if (!usesRelay()) {
    ENetAddress remote;
    const auto& direct = directConnectionData();
    if (enet_address_set_host(&remote, direct.address.c_str()) != 0) {
      return fail("cannot resolve the host address \"" + direct.address + "\"");
    }
    remote.port = direct.port;
    hostKey = UdpLink::keyOf(remote);
  }
  Result<ENetAddress> route = bridge_->addHostRoute(hostKey);
  if (!route) return fail(route.error().message);
  // ENet is given the route's made-up address; the real one stays in the bridge as the route's
  // key.
  ENetPeer* peer = enet_host_connect(host_, &route.value(), 2, 0);
  // 0 keeps ENet's own retry limit: once that is reached a peer may be dropped after 2 seconds of
  // silence, and at the latest after timeoutSeconds (10 gives 10000 ms).
  if (!peer) return fail("ENet has no free peer to connect with");
  // A host that never answers is given up on after the same silence as a lost one.
  enet_peer_timeout(peer, 0, 2000, static_cast<enet_uint32>(timeoutSeconds * 1000));
  // Set before any event can arrive, because poll() gives out ids on the host side only.
  peer->data = reinterpret_cast<void*>(std::uintptr_t{nextConnection_});
  peers_[nextConnection_++] = peer;
  // Pushes the connect request into the bridge. With a cipher it waits in the route until pump()
  // has agreed the keys.
  enet_host_flush(host_);
  bridge_->flushSends();
  return Done{};
}

void EnetTransport::poll(std::vector<net::TransportEvent>& out) {
  if (!host_) return;
  // Acknowledgements held since the last poll found no ride: they wait no longer.
  bridge_->releaseAcknowledgements();
  // Must come before ENet is serviced, which reads only what the bridge has queued.
  bridge_->pump();
  ENetEvent event;
  while (host_ && enet_host_service(host_, &event, 0) > 0) {
    net::TransportEvent e;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (hostSide_) {
          event.peer->data = reinterpret_cast<void*>(std::uintptr_t{nextConnection_});
          peers_[nextConnection_++] = event.peer;
          // Without this the route would still count as pending and be closed after
          // pendingSeconds, client and all.
          bridge_->confirm(event.peer->address.port);
        }
        enet_peer_timeout(event.peer, 0, 2000, static_cast<enet_uint32>(timeoutSeconds * 1000));
        e.type = net::TransportEvent::Type::Connected;
        e.connection = idOf(event.peer);
        out.push_back(std::move(e));
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        e.type = net::TransportEvent::Type::Data;
        e.connection = idOf(event.peer);
        e.channel = event.channelID == 1 ? net::Channel::Unreliable : net::Channel::Reliable;
        // Copied, because the packet is destroyed before the caller sees the event.
        e.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
        enet_packet_destroy(event.packet);
        out.push_back(std::move(e));
        break;
      // A client whose connect attempt timed out also ends here, with no Connected event before
      // it.
      case ENET_EVENT_TYPE_DISCONNECT:
        e.type = net::TransportEvent::Type::Disconnected;
        e.connection = idOf(event.peer);
        e.reason = "the peer closed the connection or stopped answering";
        peers_.erase(e.connection);
        if (hostSide_) bridge_->forget(event.peer->address.port);
        out.push_back(std::move(e));
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  if (!host_) return;
  bridge_->flushSends();
}

Result<Done> EnetTransport::send(net::ConnectionId connection, net::Channel channel, const std::uint8_t* data,
                                 std::size_t size) {
  auto it = peers_.find(connection);
  if (!host_) return Result<Done>::failure("net", "network: send before the transport started");
  if (it == peers_.end()) {
    return Result<Done>::failure("net", "network: no connection " + std::to_string(connection) + " to send to");
  }
  const bool reliable = channel == net::Channel::Reliable;
  ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (!packet) return Result<Done>::failure("net", "network: no memory for a " + std::to_string(size) + " byte packet");
  // ENet owns the packet only once it accepts it, so a refused one is freed here. It refuses when
  // the peer is not fully connected yet or the message exceeds maximumPacketSize.
  if (enet_peer_send(it->second, reliable ? 0 : 1, packet) != 0) {
    enet_packet_destroy(packet);
    return Result<Done>::failure("net", "network: ENet refused a message to connection " +
                                            std::to_string(connection));
  }
  ++messagesSent_[reliable ? 0 : 1];
  messageBytesSent_[reliable ? 0 : 1] += size;
  return Result<Done>::success();
}

void EnetTransport::flush() {
  if (!host_) return;
  // ENet goes first, so its datagrams can carry the held acknowledgements; what is left then goes
  // alone, and the link sends last.
  enet_host_flush(host_);
  bridge_->releaseAcknowledgements();
  bridge_->flushSends();
}

void EnetTransport::dropPeer(ENetPeer* peer) {
  // Tells the peer once, then forgets it: no Disconnected event follows here.
  enet_peer_disconnect_now(peer, 0);
  bridge_->releaseAcknowledgements();
  bridge_->flushSends();
  // Last, because the goodbye above still needs the open route to get out.
  if (hostSide_) bridge_->forget(peer->address.port);
}

void EnetTransport::disconnect(net::ConnectionId connection, const std::string& reason) {
  auto it = peers_.find(connection);
  if (!host_ || it == peers_.end()) return;
  ENetPeer* peer = it->second;
  peers_.erase(it);
  log::debug("network: dropping connection ", connection, ": ", reason);
  dropPeer(peer);
}

// May be called at any time, even twice: each part is checked by itself, since a failed prepare()
// can leave a link without a host.
void EnetTransport::shutdown() {
  if (host_) {
    auto peers = peers_;
    peers_.clear();
    for (auto& [id, peer] : peers) dropPeer(peer);
    enet_host_flush(host_);
    bridge_->releaseAcknowledgements();
    bridge_->flushSends();
    // Before the socket closes: the next socket may get its number.
    tapSocket(host_->socket, nullptr);
    enet_host_destroy(host_);
    host_ = nullptr;
  }
  // Counters are saved before their owners go, so stats() spans restarts: 100 bytes sent in an
  // earlier run and 40 in this one give 140.
  if (bridge_) finalStats_.datagramsRefused += bridge_->refusedDatagrams();
  bridge_.reset();
  if (link_) {
    const auto& s = link_->stats();
    finalStats_.bytesSent += s.bytesSent;
    finalStats_.bytesReceived += s.bytesReceived;
    finalStats_.datagramsSent += s.datagramsSent;
    finalStats_.datagramsReceived += s.datagramsReceived;
  }
  link_.reset();
}

net::TransportStats EnetTransport::stats() const {
  net::TransportStats s = finalStats_;
  if (link_) {
    s.bytesSent += link_->stats().bytesSent;
    s.bytesReceived += link_->stats().bytesReceived;
    s.datagramsSent += link_->stats().datagramsSent;
    s.datagramsReceived += link_->stats().datagramsReceived;
  }
  if (bridge_) s.datagramsRefused += bridge_->refusedDatagrams();
  // Message counts live in the transport itself and run on across restarts, so they are copied,
  // not added.
  for (int c = 0; c < 2; ++c) {
    s.messagesSent[c] = messagesSent_[c];
    s.messageBytesSent[c] = messageBytesSent_[c];
  }
  return s;
}

}  // namespace openride::enet
