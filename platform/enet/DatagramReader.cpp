/*
 * Each slot is a fixed stretch of one shared byte buffer, so what a read returned stays valid only
 * until the next read.
 */
#include "platform/enet/DatagramReader.h"

namespace openride::enet {

DatagramReader::DatagramReader(std::size_t count, std::size_t slotBytes)
    : slotBytes_(slotBytes), slots_(count * slotBytes), headers_(count), vectors_(count), from_(count) {}

std::size_t DatagramReader::read(int socket) {
  for (std::size_t i = 0; i < headers_.size(); ++i) {
    vectors_[i] = iovec{slots_.data() + i * slotBytes_, slotBytes_};
    mmsghdr& h = headers_[i];
    // The kernel writes lengths and flags back here, so every header starts afresh.
    h = mmsghdr{};
    h.msg_hdr.msg_name = &from_[i];
    h.msg_hdr.msg_namelen = sizeof(sockaddr_in);
    h.msg_hdr.msg_iov = &vectors_[i];
    h.msg_hdr.msg_iovlen = 1;
  }
  const int n = ::recvmmsg(socket, headers_.data(), static_cast<unsigned>(headers_.size()), MSG_DONTWAIT, nullptr);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace openride::enet
