/*
 * Moves UDP datagrams between 64-bit peer keys and one non-blocking socket, up to 32 per system
 * call. Outgoing data piles up in outBytes_, outSizes_ and outTo_ until the batch is full or
 * flushSends() runs; incoming data is read by readBatch() into fixed slots that receive() then
 * hands out one by one. open() must succeed before traffic flows, and destruction flushes what is
 * still queued.
 */
#include "platform/enet/UdpLink.h"

#include <cstring>

namespace openride::enet {

UdpLink::~UdpLink() {
  if (socket_ == ENET_SOCKET_NULL) return;
  // Must come before the close, or datagrams still queued would be lost.
  flushSends();
  enet_socket_destroy(socket_);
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
  // On failure socket_ stays set, and the destructor closes it.
  if (enet_socket_bind(socket_, &bindAt) != 0) {
    return fail("cannot listen on " + (address.empty() ? std::string("*") : address) + " port " +
                std::to_string(port) + " (in use, or not an address of this machine)");
  }
  // Asking for port 0 lets the system choose, so the real port is read back.
  ENetAddress bound;
  if (enet_socket_get_address(socket_, &bound) == 0) boundPort_ = bound.port;
  return Result<Done>::success();
}

bool UdpLink::send(std::uint64_t peer, const std::uint8_t* data, std::size_t size) {
  if (socket_ == ENET_SOCKET_NULL) return false;
  const ENetAddress to = addressOf(peer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = to.host;  // ENet keeps the host in network order already
  address.sin_port = htons(to.port);
  // The bytes are copied, so the caller may reuse its buffer at once. True means queued, not yet
  // sent.
  outBytes_.insert(outBytes_.end(), data, data + size);
  outSizes_.push_back(size);
  outTo_.push_back(address);
  if (outSizes_.size() >= kBatch) flushSends();
  return true;
}

void UdpLink::flushSends() {
  std::size_t offset = 0;
  std::size_t first = 0;
  while (first < outSizes_.size()) {
    const std::size_t count = std::min(kBatch, outSizes_.size() - first);
    std::size_t at = offset;
    for (std::size_t i = 0; i < count; ++i) {
      // Pointers into outBytes_ are formed only now, as its growth during send() could have moved
      // the storage. Sizes 100 and 50 give offsets 0 and 100.
      outVectors_[i] = iovec{outBytes_.data() + at, outSizes_[first + i]};
      at += outSizes_[first + i];
      mmsghdr& h = outHeaders_[i];
      h = mmsghdr{};
      h.msg_hdr.msg_name = &outTo_[first + i];
      h.msg_hdr.msg_namelen = sizeof(sockaddr_in);
      h.msg_hdr.msg_iov = &outVectors_[i];
      h.msg_hdr.msg_iovlen = 1;
    }
    const int sent = ::sendmmsg(socket_, outHeaders_.data(), static_cast<unsigned>(count), MSG_DONTWAIT);
    // Counts only what the kernel accepted; a result of -1 skips the loop.
    for (int i = 0; i < sent; ++i) {
      stats_.bytesSent += outHeaders_[static_cast<std::size_t>(i)].msg_len;
      ++stats_.datagramsSent;
    }
    // A full send buffer drops the rest, as a lost datagram would be: ENet resends what matters.
    first += count;
    offset = at;
  }
  outBytes_.clear();
  outSizes_.clear();
  outTo_.clear();
}

void UdpLink::readBatch() {
  inCount_ = inNext_ = 0;
  for (std::size_t i = 0; i < kBatch; ++i) {
    inVectors_[i] = iovec{inSlots_.data() + i * kSlot, kSlot};
    mmsghdr& h = inHeaders_[i];
    // Rebuilt for every read because the kernel overwrites the name length, flags and received
    // size.
    h = mmsghdr{};
    h.msg_hdr.msg_name = &inFrom_[i];
    h.msg_hdr.msg_namelen = sizeof(sockaddr_in);
    h.msg_hdr.msg_iov = &inVectors_[i];
    h.msg_hdr.msg_iovlen = 1;
  }
  const int n = ::recvmmsg(socket_, inHeaders_.data(), kBatch, MSG_DONTWAIT, nullptr);
  // An error leaves both counters at 0, so receive() reports it as nothing waiting.
  if (n > 0) inCount_ = static_cast<std::size_t>(n);
}

int UdpLink::receive(std::uint64_t& peer, std::uint8_t* data, std::size_t capacity) {
  if (socket_ == ENET_SOCKET_NULL) return 0;
  if (inNext_ >= inCount_) readBatch();
  if (inNext_ >= inCount_) return 0;
  const mmsghdr& h = inHeaders_[inNext_];
  // Advances before the checks, so a datagram refused with -1 is passed over and the next call
  // gets the one after it.
  const std::size_t slot = inNext_++;
  if ((h.msg_hdr.msg_flags & MSG_TRUNC) || h.msg_len > capacity) return -1;
  ENetAddress from;
  from.host = inFrom_[slot].sin_addr.s_addr;
  from.port = ntohs(inFrom_[slot].sin_port);
  peer = keyOf(from);
  std::memcpy(data, inSlots_.data() + slot * kSlot, h.msg_len);
  stats_.bytesReceived += h.msg_len;
  ++stats_.datagramsReceived;
  return static_cast<int>(h.msg_len);
}

}  // namespace openride::enet
