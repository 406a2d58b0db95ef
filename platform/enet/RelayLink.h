#pragma once
// The relay's datagram socket as the DatagramBridge's outer link: peers are
// relay connection ids (the host is 0), and the binding is kept alive while
// the game is quiet. A template over the socket type so this folder needs
// only ENet; the app instantiates it with platform/relay's socket:
//
//   transport.setRelayLinkFactory([](const net::RelayServerData& d) -> Result<std::unique_ptr<enet::OuterLink>> {
//     auto socket = std::make_unique<relay::RelayDatagramClient>(authenticator);
//     if (Result<Done> c = socket->connect(toConnectionData(d), std::chrono::seconds(5)); !c) return c.error();
//     return std::make_unique<enet::RelayLink<relay::RelayDatagramClient>>(std::move(socket));
//   });
//
// The socket needs send(uint16 target, data, size), receive(milliseconds)
// giving an optional event with type (Data, Closed, ...), connectionId and
// payload, keepAlive() and leave().
#include <chrono>
#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/enet/OuterLink.h"

namespace openride::enet {

/// The relay connection id of an allocation's host.
inline constexpr std::uint64_t kRelayHostPeer = 0;

template <class Socket>
class RelayLink : public OuterLink {
 public:
  /// Seconds of quiet after which the binding is refreshed (the relay frees silent ones).
  static constexpr double kKeepAliveSeconds = 5;

  explicit RelayLink(std::unique_ptr<Socket> socket) : socket_(std::move(socket)) {}
  /// Leaving tells the relay at once; a host leaving frees the allocation for everyone.
  ~RelayLink() override { socket_->leave(); }

  bool closedByRelay() const { return closed_; }

  bool send(std::uint64_t peer, const std::uint8_t* data, std::size_t size) override {
    if (!socket_->send(static_cast<std::uint16_t>(peer), data, size)) return false;
    stats_.bytesSent += size;
    ++stats_.datagramsSent;
    lastSend_ = std::chrono::steady_clock::now();
    return true;
  }

  int receive(std::uint64_t& peer, std::uint8_t* buffer, std::size_t capacity) override {
    for (;;) {
      auto event = socket_->receive(std::chrono::milliseconds(0));
      if (!event) return 0;
      using Event = std::decay_t<decltype(*event)>;
      if (event->type == Event::Type::Closed) closed_ = true;
      if (event->type != Event::Type::Data) continue;  // joins and leaves: ENet notices by itself
      if (event->payload.size() > capacity) return -1;
      std::memcpy(buffer, event->payload.data(), event->payload.size());
      peer = event->connectionId;
      stats_.bytesReceived += event->payload.size();
      ++stats_.datagramsReceived;
      return static_cast<int>(event->payload.size());
    }
  }

  void service() override {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastSend_ < std::chrono::duration<double>(kKeepAliveSeconds)) return;
    socket_->keepAlive();
    lastSend_ = now;
  }

 private:
  std::unique_ptr<Socket> socket_;
  std::chrono::steady_clock::time_point lastSend_ = std::chrono::steady_clock::now();
  bool closed_ = false;
};

}  // namespace openride::enet
