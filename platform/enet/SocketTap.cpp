#include "platform/enet/SocketTap.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace openride::enet {

namespace {

// Taps by socket number. A socket's calls come from the thread that owns its
// host, but hosts on other threads look up their own sockets here too.
std::mutex tapsMutex;
std::vector<SocketTap*> taps;

SocketTap* tapOf(ENetSocket socket) {
  std::lock_guard lock(tapsMutex);
  const auto at = static_cast<std::size_t>(socket);
  return socket >= 0 && at < taps.size() ? taps[at] : nullptr;
}

// ENetBuffer is laid out as an iovec on this platform, which is what lets a
// datagram's pieces go to the kernel as they are.
static_assert(sizeof(ENetBuffer) == sizeof(iovec) && offsetof(ENetBuffer, data) == offsetof(iovec, iov_base) &&
              offsetof(ENetBuffer, dataLength) == offsetof(iovec, iov_len));

int plainSend(ENetSocket socket, const ENetAddress* to, const ENetBuffer* buffers, std::size_t count) {
  sockaddr_in address{};
  msghdr message{};
  if (to) {
    address.sin_family = AF_INET;
    address.sin_port = htons(to->port);
    address.sin_addr.s_addr = to->host;
    message.msg_name = &address;
    message.msg_namelen = sizeof(address);
  }
  message.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
  message.msg_iovlen = count;
  const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  if (sent < 0) return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
  return static_cast<int>(sent);
}

int plainReceive(ENetSocket socket, ENetAddress* from, ENetBuffer* buffers, std::size_t count) {
  sockaddr_in address{};
  msghdr message{};
  if (from) {
    message.msg_name = &address;
    message.msg_namelen = sizeof(address);
  }
  message.msg_iov = reinterpret_cast<iovec*>(buffers);
  message.msg_iovlen = count;
  const ssize_t got = ::recvmsg(socket, &message, MSG_NOSIGNAL);
  if (got < 0) return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
  if (message.msg_flags & MSG_TRUNC) return -1;
  if (from) {
    from->host = address.sin_addr.s_addr;
    from->port = ntohs(address.sin_port);
  }
  return static_cast<int>(got);
}

/// Counts what ENet sends through it: proof that the library calls reach the taps.
class ProbeTap : public SocketTap {
 public:
  int fromEnet(const ENetAddress&, const ENetBuffer* buffers, std::size_t count) override {
    ++sent;
    int bytes = 0;
    for (std::size_t i = 0; i < count; ++i) bytes += static_cast<int>(buffers[i].dataLength);
    return bytes;
  }
  int toEnet(ENetAddress&, ENetBuffer&) override { return 0; }
  int sent = 0;
};

Result<Done> probeTaps() {
  if (enet_initialize() != 0) return Error{"net", "ENet could not be initialised"};
  ENetAddress local;
  enet_address_set_host_ip(&local, "127.0.0.1");
  local.port = 0;
  ENetHost* host = enet_host_create(&local, 1, 1, 0, 0);
  if (!host) return Error{"net", "cannot create an ENet host to check its socket calls"};
  ProbeTap probe;
  tapSocket(host->socket, &probe);
  ENetAddress nowhere = local;
  nowhere.port = 9;  // the discard port: were the tap bypassed, the connect would go nowhere that listens
  if (enet_host_connect(host, &nowhere, 1, 0)) enet_host_flush(host);
  tapSocket(host->socket, nullptr);
  enet_host_destroy(host);
  if (probe.sent == 0) {
    return Error{"net", "ENet's socket calls bypass this game's datagram layer (the library binds them to itself), "
                        "so its datagrams could not be sealed: link ENet so that it calls enet_socket_send "
                        "through its symbol table"};
  }
  return Done{};
}

}  // namespace

void tapSocket(ENetSocket socket, SocketTap* tap) {
  if (socket < 0) return;
  std::lock_guard lock(tapsMutex);
  const auto at = static_cast<std::size_t>(socket);
  if (at >= taps.size()) taps.resize(at + 1, nullptr);
  taps[at] = tap;
}

Result<Done> socketTapsWork() {
  static const Result<Done> verdict = probeTaps();
  return verdict;
}

}  // namespace openride::enet

// The library's socket calls, ours in its place (see SocketTap.h).
extern "C" {

int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount) {
  if (openride::enet::SocketTap* tap = openride::enet::tapOf(socket); tap && address) {
    return tap->fromEnet(*address, buffers, bufferCount);
  }
  return openride::enet::plainSend(socket, address, buffers, bufferCount);
}

int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
  if (openride::enet::SocketTap* tap = openride::enet::tapOf(socket); tap && address && bufferCount == 1) {
    return tap->toEnet(*address, buffers[0]);
  }
  return openride::enet::plainReceive(socket, address, buffers, bufferCount);
}

}  // extern "C"
