/*
 * Drives both ends of every connection from the calling thread, so nothing moves unless one of
 * these methods services its sockets. open() makes the host and then calls join() once per client,
 * and each tick clientsTick() and hostTick() queue and flush the traffic. Entries of clients_ and
 * clientPeers_ are paired by index, and join() is where hostPeers_ grows, so clients must be
 * joined before ticks reach them.
 */
#include "bench/net/BareEnetRoom.h"

#include <chrono>
#include <thread>

#include "bench/net/BenchRoom.h"

namespace openride::bench {

BareEnetRoom::~BareEnetRoom() {
  for (ENetHost* c : clients_) enet_host_destroy(c);
  if (host_) enet_host_destroy(host_);
}

// The zero timeout drains what has arrived without blocking. A received packet belongs to the
// caller and must be destroyed here; other events, connects included, are dropped.
void BareEnetRoom::service(ENetHost* host) {
  ENetEvent event;
  while (enet_host_service(host, &event, 0) > 0) {
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
  }
  enet_host_flush(host);
}

void BareEnetRoom::serviceClients() {
  for (ENetHost* c : clients_) service(c);
}

bool BareEnetRoom::open(int clients) {
  if (enet_initialize() != 0) return false;
  ENetAddress at;
  enet_address_set_host_ip(&at, "127.0.0.1");
  // Port 0 lets the system pick a free one; join() reads it back from host_->address.
  at.port = 0;
  host_ = enet_host_create(&at, 64, 2, 0, 0);
  if (!host_) return false;
  for (int i = 0; i < clients; ++i) {
    if (join() < 0) return false;
  }
  return true;
}

double BareEnetRoom::join(double timeoutSeconds) {
  ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
  if (!client) return -1;
  clients_.push_back(client);
  ENetAddress to = host_->address;
  enet_address_set_host_ip(&to, "127.0.0.1");
  ENetPeer* peer = enet_host_connect(client, &to, 2, 0);
  if (!peer) return -1;
  clientPeers_.push_back(peer);
  // Serviced at the tick rate, as the game's peers are.
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::duration<double>(timeoutSeconds);
  const std::size_t before = hostPeers_.size();
  Pacer pacer;
  while (std::chrono::steady_clock::now() < deadline) {
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) hostPeers_.push_back(event.peer);
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    serviceClients();
    // Both ends must agree: the host has reported a new peer, and the client's state is read
    // directly because service() discards its connect event.
    if (hostPeers_.size() > before && peer->state == ENET_PEER_STATE_CONNECTED) {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    pacer.wait();
  }
  return -1;
}

void BareEnetRoom::clientsTick(std::size_t reliable, std::size_t unreliable) {
  // The buffer only grows: 300 and 1200 bytes size it to 1200, and smaller ticks reuse it. ENet
  // copies from it into each packet.
  if (payload_.size() < std::max(reliable, unreliable)) payload_.resize(std::max(reliable, unreliable), 0x5a);
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    if (reliable) enet_peer_send(clientPeers_[i], 0, enet_packet_create(payload_.data(), reliable, ENET_PACKET_FLAG_RELIABLE));
    if (unreliable) enet_peer_send(clientPeers_[i], 1, enet_packet_create(payload_.data(), unreliable, 0));
    service(clients_[i]);
  }
}

void BareEnetRoom::hostTick(std::size_t reliable, std::size_t unreliable) {
  if (payload_.size() < std::max(reliable, unreliable)) payload_.resize(std::max(reliable, unreliable), 0x5a);
  service(host_);
  for (ENetPeer* p : hostPeers_) {
    if (reliable) enet_peer_send(p, 0, enet_packet_create(payload_.data(), reliable, ENET_PACKET_FLAG_RELIABLE));
    if (unreliable) enet_peer_send(p, 1, enet_packet_create(payload_.data(), unreliable, 0));
  }
  // Sends the packets just queued within this tick instead of leaving them for the next service
  // call.
  enet_host_flush(host_);
}

std::uint64_t BareEnetRoom::hostWireBytesSent() const {
  return host_->totalSentData + kIpUdpHeaderBytes * host_->totalSentPackets;
}

}  // namespace openride::bench
