#pragma once
// Reads many datagrams from a non-blocking UDP socket with one system call,
// into buffers kept from read to read: the outer link reads this way.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace openride::enet {

class DatagramReader {
 public:
  /// Room for `count` datagrams of at most `slotBytes` each.
  DatagramReader(std::size_t count, std::size_t slotBytes);

  /// Reads what is waiting, up to the room there is; how many datagrams came, 0 for none.
  std::size_t read(int socket);
  std::size_t capacity() const { return headers_.size(); }

  const std::uint8_t* data(std::size_t i) const { return slots_.data() + i * slotBytes_; }
  std::size_t size(std::size_t i) const { return headers_[i].msg_len; }
  /// Longer than a slot: cut, to be dropped.
  bool truncated(std::size_t i) const { return (headers_[i].msg_hdr.msg_flags & MSG_TRUNC) != 0; }
  /// The sender's IPv4 address in network order, and its port.
  std::uint32_t fromHost(std::size_t i) const { return from_[i].sin_addr.s_addr; }
  std::uint16_t fromPort(std::size_t i) const { return ntohs(from_[i].sin_port); }

 private:
  std::size_t slotBytes_;
  std::vector<std::uint8_t> slots_;
  std::vector<mmsghdr> headers_;
  std::vector<iovec> vectors_;
  std::vector<sockaddr_in> from_;
};

}  // namespace openride::enet
