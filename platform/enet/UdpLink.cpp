#include "platform/enet/UdpLink.h"

namespace openride::enet {

UdpLink::~UdpLink() {
  if (socket_ != ENET_SOCKET_NULL) enet_socket_destroy(socket_);
}

Result<Done> UdpLink::open(const std::string& address, std::uint16_t port) {
  auto fail = [](std::string message) { return Result<Done>::failure("net", std::move(message)); };
  ENetAddress bindAt;
  bindAt.host = ENET_HOST_ANY;
  bindAt.port = port;
  if (!address.empty() && enet_address_set_host(&bindAt, address.c_str()) != 0) {
    return fail("cannot resolve the address \"" + address + "\"");
  }
  socket_ = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (socket_ == ENET_SOCKET_NULL) {
    return fail("cannot create a UDP socket");
  }
  enet_socket_set_option(socket_, ENET_SOCKOPT_NONBLOCK, 1);
  enet_socket_set_option(socket_, ENET_SOCKOPT_RCVBUF, 1 << 20);
  enet_socket_set_option(socket_, ENET_SOCKOPT_SNDBUF, 1 << 20);
  if (enet_socket_bind(socket_, &bindAt) != 0) {
    return fail("cannot listen on " + (address.empty() ? std::string("*") : address) + " port " +
                std::to_string(port) + " (in use, or not an address of this machine)");
  }
  ENetAddress bound;
  if (enet_socket_get_address(socket_, &bound) == 0) boundPort_ = bound.port;
  return Result<Done>::success();
}

bool UdpLink::send(std::uint64_t peer, const std::uint8_t* data, std::size_t size) {
  const ENetAddress to = addressOf(peer);
  ENetBuffer buffer;
  buffer.data = const_cast<std::uint8_t*>(data);
  buffer.dataLength = size;
  const int sent = enet_socket_send(socket_, &to, &buffer, 1);
  if (sent <= 0) return false;
  stats_.bytesSent += static_cast<std::uint64_t>(sent);
  ++stats_.datagramsSent;
  return true;
}

int UdpLink::receive(std::uint64_t& peer, std::uint8_t* data, std::size_t capacity) {
  ENetAddress from;
  ENetBuffer buffer;
  buffer.data = data;
  buffer.dataLength = capacity;
  const int n = enet_socket_receive(socket_, &from, &buffer, 1);
  if (n > 0) {
    peer = keyOf(from);
    stats_.bytesReceived += static_cast<std::uint64_t>(n);
    ++stats_.datagramsReceived;
  }
  return n;
}

}  // namespace openride::enet
