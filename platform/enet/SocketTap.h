#pragma once
// ENet's datagrams in this process, without a socket between: ENet sends and
// receives through enet_socket_send and enet_socket_receive, which this
// folder defines in place of the library's own (the library calls them
// through its symbol table, so ours are the ones it reaches). A socket with a
// tap hands its datagrams to the tap instead of the kernel; every other
// socket does plain UDP as the library would.
//
// That lets the DatagramBridge seal, open and batch ENet's datagrams in
// place, where a loopback socket per peer cost two extra system calls and a
// kernel copy for every datagram each way.
#include <cstddef>

#include <enet/enet.h>

#include "core/time/Result.h"

namespace openride::enet {

class SocketTap {
 public:
  virtual ~SocketTap() = default;
  /// One datagram ENet sends to `to`, in pieces; the bytes taken (all of them, as a socket would), -1 on an error.
  virtual int fromEnet(const ENetAddress& to, const ENetBuffer* buffers, std::size_t count) = 0;
  /// The next datagram for ENet into `buffer`: its size and sender, 0 when none is waiting.
  virtual int toEnet(ENetAddress& from, ENetBuffer& buffer) = 0;
};

/// Sends ENet's I/O on `socket` to `tap` from now on; null restores plain UDP.
/// Untap before the socket closes: its number may be reused by the next one.
void tapSocket(ENetSocket socket, SocketTap* tap);

/// Whether the library's own socket calls reach ours: an error saying why not
/// (a build that linked ENet so that it binds its calls to itself), for a
/// transport to refuse rather than put ENet's datagrams on the wire unsealed.
Result<Done> socketTapsWork();

}  // namespace openride::enet
