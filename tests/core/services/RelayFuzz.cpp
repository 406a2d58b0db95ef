// libFuzzer target for the relay's datagram wire and the relay server's
// binding state machine. The whole input is first taken as one datagram:
// whatever parses must encode back to the same bytes. Then it is read as a
// script for four peers on loopback that talk to a real relay server (see
// runScript); the relay must keep answering and send nothing malformed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/services/RelayWire.h"
#include "services/RelayServer.h"
#include "services/Secrets.h"
#include "services/ServiceClock.h"
#include "services/SqliteStore.h"

using namespace openride;
using namespace openride::relaywire;

namespace {

Datagram encode(const Parsed& p) {
  switch (p.kind) {
    case Kind::BindRequest: return bindRequest(p.allocationId);
    case Kind::Challenge: return challenge(p.allocationId, p.nonce);
    case Kind::Bind: return bind(p.allocationId, p.nonce, p.mac);
    case Kind::Bound: return bound(p.allocationId, p.connectionId);
    case Kind::Refused: return refused(p.allocationId, p.reason);
    case Kind::Data: return data(p.connectionId, p.payload, p.payloadSize);
    case Kind::PeerJoined:
    case Kind::PeerLeft: return peerEvent(p.kind, p.connectionId);
    default: return header(p.kind);
  }
}

void checkRoundTrip(const std::uint8_t* bytes, std::size_t size) {
  const std::optional<Parsed> parsed = parse(bytes, size);
  if (!parsed) return;
  const Datagram again = encode(*parsed);
  if (again != Datagram(bytes, bytes + size)) std::abort();
}

/// One UDP socket on loopback, non-blocking.
class Peer {
 public:
  Peer() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) std::abort();
  }
  ~Peer() { ::close(fd_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void send(const sockaddr_in& to, const Datagram& d) const {
    ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  /// The next datagram, waiting at most `waitMs`. Every datagram the relay sends must parse.
  std::optional<Parsed> receive(int waitMs) {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, waitMs) <= 0) return std::nullopt;
    const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
    if (n < 0) return std::nullopt;
    std::optional<Parsed> parsed = parse(buffer_.data(), static_cast<std::size_t>(n));
    if (!parsed) std::abort();
    return parsed;
  }
  void drain() {
    while (receive(0)) {
    }
  }

 private:
  int fd_ = -1;
  std::array<std::uint8_t, 2048> buffer_{};
};

/// Fixed ids and keys, so that a saved input replays the same way.
AllocationId allocationId(int n) {
  AllocationId id{};
  id.fill(static_cast<std::uint8_t>(0x10 + n));
  return id;
}
services::Bytes allocationKey(int n) { return services::Bytes(32, static_cast<std::uint8_t>(0xa0 + n)); }

constexpr int kPeers = 4;
constexpr int kAllocations = 4;  // 0 is the host's; 1 to 3 its clients, of whom it takes 2
constexpr int kMaxSteps = 48;

/// Reads the script one byte at a time; past the end every read is 0.
struct Script {
  const std::uint8_t* at;
  const std::uint8_t* end;
  bool done() const { return at >= end; }
  std::uint8_t next() { return at < end ? *at++ : 0; }
  Datagram bytes(std::size_t count) {
    Datagram out;
    while (count-- && at < end) out.push_back(*at++);
    return out;
  }
};

/// Sends BindRequest, answers the Challenge with a Bind over its nonce; `forge`
/// spoils the MAC, `stale` uses a nonce the relay never gave.
void handshake(Peer& peer, const sockaddr_in& relay, int allocation, bool forge, bool stale) {
  const AllocationId id = allocationId(allocation);
  peer.send(relay, bindRequest(id));
  std::optional<Parsed> reply;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    reply = peer.receive(100);
    if (reply && (reply->kind == Kind::Challenge || reply->kind == Kind::Refused) && reply->allocationId == id) break;
    reply.reset();
  }
  if (!reply) std::abort();  // the relay neither challenged nor refused
  if (reply->kind == Kind::Refused) return;
  Nonce nonce = reply->nonce;
  if (stale) nonce[0] ^= 0x5a;
  const auto mac = services::hmacSha256(allocationKey(allocation), bindMessage(id, nonce));
  Mac sent{};
  std::copy(mac.begin(), mac.end(), sent.begin());
  if (forge) sent[31] ^= 1;
  peer.send(relay, bind(id, nonce, sent));
}

/// Waits until the relay has handled everything sent so far: it challenges a
/// BindRequest, even for an unknown allocation, after the datagrams before it.
void barrier(Peer& sync, const sockaddr_in& relay) {
  AllocationId unknown{};
  unknown.fill(0xee);
  sync.send(relay, bindRequest(unknown));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    std::optional<Parsed> reply = sync.receive(100);
    if (reply && reply->kind == Kind::Challenge && reply->allocationId == unknown) return;
  }
  std::abort();  // the relay stopped answering
}

// Each step is a byte: the peer in its top two bits, the action in the rest
//   0 a raw datagram: length byte, bytes      1 a handshake: allocation byte
//   2 Data: target byte, length byte, bytes   3 Ping   4 Leave
//   5 a bare header of the kind in the next byte
void runScript(Script script) {
  services::SqliteStore store(":memory:");
  const std::int64_t now = services::nowMs();
  for (int n = 0; n < kAllocations; ++n) {
    services::AllocationRecord record;
    record.id = formatAllocationId(allocationId(n));
    record.hostAllocationId = n == 0 ? "" : formatAllocationId(allocationId(0));
    record.ownerId = "player" + std::to_string(n);
    record.key = allocationKey(n);
    record.joinCode = n == 0 ? "FUZZ" : "";
    record.maxConnections = n == 0 ? 2 : 0;
    record.createdMs = now;
    record.activeUntilMs = now + 60000;
    store.insertAllocation(record);
  }
  services::ServiceSettings settings;
  // Every peer speaks from 127.0.0.1: the per-address limits would make what
  // the relay drops depend on timing, and a saved input must replay alike.
  settings.relayBindsPerSecond = 1e9;
  settings.relayDatagramsPerSecond = 1e9;
  services::RelayServer server(store, settings);
  server.open("127.0.0.1", 0);
  server.start();
  sockaddr_in relay{};
  relay.sin_family = AF_INET;
  relay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  relay.sin_port = htons(server.port());
  std::array<Peer, kPeers> peers;
  Peer sync;
  for (int step = 0; step < kMaxSteps && !script.done(); ++step) {
    const std::uint8_t op = script.next();
    Peer& peer = peers[op >> 6];
    switch ((op & 0x3f) % 6) {
      case 0: peer.send(relay, script.bytes(script.next())); break;
      case 1: {
        const std::uint8_t how = script.next();
        handshake(peer, relay, how % kAllocations, how & 0x80, how & 0x40);
        break;
      }
      case 2: {
        const std::uint16_t target = script.next() % 5;
        const Datagram payload = script.bytes(script.next());
        peer.send(relay, data(target, payload.data(), payload.size()));
        break;
      }
      case 3: peer.send(relay, header(Kind::Ping)); break;
      case 4: peer.send(relay, header(Kind::Leave)); break;
      case 5: peer.send(relay, header(static_cast<Kind>(script.next()))); break;
    }
    barrier(sync, relay);
    for (Peer& p : peers) p.drain();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = services::initialiseSecrets();
  if (!ready) std::abort();
  checkRoundTrip(data, size);
  runScript(Script{data, data + size});
  return 0;
}
