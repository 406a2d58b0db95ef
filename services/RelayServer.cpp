/*
 * Relays UDP datagrams between a host and its clients, admitting a peer only after it answers a
 * challenge with a MAC made from its allocation's key. A datagram goes from run to handle, which
 * updates the shared maps and queues output in outbox_; run swaps that queue out under mutex_ and
 * flush sends it unlocked. live_ holds peers by allocation and bindings_ leads from an address
 * back to its place there, so the two must change together. The first thread also sweeps out
 * silent peers. Call open before start; stop joins the threads before the destructor closes their
 * sockets.
 */
#include "services/RelayServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "services/ServiceClock.h"
#include "services/ServiceLog.h"

namespace openride::services {
namespace {

using namespace relaywire;

std::uint64_t addressKey(const sockaddr_in& a) {
  return (std::uint64_t{ntohl(a.sin_addr.s_addr)} << 16) | ntohs(a.sin_port);
}

// A nonce is valid in the window it was made in and the next one.
constexpr std::int64_t kNonceWindowMs = 30000;

// Sources remembered for the bind limit at most: past it, a flood from
// forged addresses is dropped instead of filling memory.
constexpr std::size_t kMostBindSources = 65536;

}  // namespace

// The store and the settings are held by reference and must outlive the server. A thread count of
// 0 or less becomes 1. The nonce secret is drawn anew for each server, so a challenge given before
// a restart fails after it.
RelayServer::RelayServer(AllocationStore& store, const ServiceSettings& settings, int threads)
    : store_(store), settings_(settings), nonceSecret_(randomBytes(32)), threadCount_(std::max(1, threads)) {}

RelayServer::~RelayServer() {
  stop();
  for (int socket : sockets_) ::close(socket);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void RelayServer::open(const std::string& host, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
    throw std::runtime_error("relay address must be an IPv4 address, got " + host);
  for (int i = 0; i < threadCount_; ++i) {
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) throw std::runtime_error(std::string("relay socket: ") + std::strerror(errno));
    // Stored before the bind below can throw, so the destructor still closes it.
    sockets_.push_back(socket);
    int on = 1;
    // Only sockets of the same user may join the port, and the kernel keeps
    // each peer on one of them.
    if (threadCount_ > 1) ::setsockopt(socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    int size = 4 * 1024 * 1024;
    ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("relay bind " + host + ":" + std::to_string(ntohs(address.sin_port)) +
                               ": " + std::strerror(errno));
    // Port 0 picks a port for the first socket; the others join that one.
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  }
  port_ = ntohs(address.sin_port);
}

void RelayServer::start() {
  if (wakeFd_ < 0) wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) throw std::runtime_error(std::string("relay wake-up: ") + std::strerror(errno));
  // Set before any thread exists, since run leaves its loop as soon as it reads false.
  running_ = true;
  for (std::size_t i = 0; i < sockets_.size(); ++i)
    threads_.emplace_back([this, i] { run(sockets_[i], i == 0); });
}

void RelayServer::stop() {
  running_ = false;
  // Left unread while the threads stop, the count wakes every one of them.
  if (wakeFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFd_, &one, sizeof one);
  }
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
  threads_.clear();
  // The count is reset only after every join: read earlier, a slow thread could miss its wake-up;
  // left unread, it would stop every poll from waiting after a new start.
  if (wakeFd_ >= 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t read = ::read(wakeFd_, &count, sizeof count);
  }
}

namespace {

// Datagrams read or sent in one call.
constexpr unsigned kBatch = 64;

}  // namespace

void RelayServer::run(int socket, bool sweeps) {
  // The spare byte lets a datagram one byte over kMaxDatagram arrive with its true length instead
  // of being cut to a size that looks allowed. Longer ones are flagged MSG_TRUNC and skipped
  // below.
  std::vector<std::array<std::uint8_t, kMaxDatagram + 1>> buffers(kBatch);
  std::array<sockaddr_in, kBatch> sources{};
  std::array<iovec, kBatch> vectors{};
  std::array<mmsghdr, kBatch> messages{};
  std::vector<Outgoing> outgoing;
  std::int64_t lastSweep = 0;
  while (running_) {
    // 100 ms bounds the time between sweeps on a quiet relay; stop() wakes the wait at once.
    pollfd ready[2] = {{socket, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    ::poll(ready, 2, 100);
    // At most 64 * 64 = 4096 datagrams are handled before the loop returns to running_ and the
    // sweep, so steady traffic cannot hold off either.
    for (int round = 0; round < 64; ++round) {
      // recvmmsg writes address lengths, flags and sizes back into these headers, so they are
      // rebuilt for each round.
      for (unsigned i = 0; i < kBatch; ++i) {
        vectors[i] = {buffers[i].data(), buffers[i].size()};
        messages[i] = {};
        messages[i].msg_hdr.msg_name = &sources[i];
        messages[i].msg_hdr.msg_namelen = sizeof sources[i];
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
      }
      const int count = ::recvmmsg(socket, messages.data(), kBatch, MSG_DONTWAIT, nullptr);
      if (count <= 0) break;
      const std::int64_t now = nowMs();
      {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < count; ++i)
          if (!(messages[i].msg_hdr.msg_flags & MSG_TRUNC))
            handle(sources[i], buffers[i].data(), messages[i].msg_len, now);
        // Swapped under the same lock as the handling, so this thread takes just what its batch
        // queued. flush left outgoing empty, so outbox_ starts empty again and both vectors'
        // memory is reused.
        outgoing.swap(outbox_);
      }
      flush(socket, outgoing);
      if (count < static_cast<int>(kBatch)) break;
    }
    if (!sweeps) continue;
    const std::int64_t now = nowMs();
    {
      std::lock_guard lock(mutex_);
      // countForwarded takes no lock of its own. It and tick both run under mutex_, which is what
      // lets several threads share the meter's pending counters.
      meter_.tick(now, static_cast<int>(live_.size()), static_cast<int>(bindings_.size()));
      if (now - lastSweep >= 250) {
        // Set before the sweep, so one that throws is tried again after 250 ms, not on the next
        // pass. The catch keeps the thread running; an exception leaving it would end the process.
        lastSweep = now;
        try {
          sweep(now);
        } catch (const std::exception& e) {
          logLine("relay: sweep failed: ", e.what());
        }
      }
      outgoing.swap(outbox_);
    }
    flush(socket, outgoing);
  }
}

// The headers point into outgoing, so it must not change until the loop ends. 150 datagrams go as
// 64, 64 and 22; when the kernel takes fewer than offered, the next call begins at the first one
// unsent.
void RelayServer::flush(int socket, std::vector<Outgoing>& outgoing) {
  std::array<iovec, kBatch> vectors{};
  std::array<mmsghdr, kBatch> messages{};
  for (std::size_t start = 0; start < outgoing.size();) {
    const std::size_t count = std::min<std::size_t>(kBatch, outgoing.size() - start);
    for (std::size_t i = 0; i < count; ++i) {
      Outgoing& out = outgoing[start + i];
      vectors[i] = {out.datagram.data(), out.datagram.size()};
      messages[i] = {};
      messages[i].msg_hdr.msg_name = &out.to;
      messages[i].msg_hdr.msg_namelen = sizeof out.to;
      messages[i].msg_hdr.msg_iov = &vectors[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int sent = ::sendmmsg(socket, messages.data(), static_cast<unsigned>(count), MSG_DONTWAIT);
    // A full send buffer drops the rest, as a lost datagram would be.
    if (sent <= 0) break;
    start += static_cast<std::size_t>(sent);
  }
  outgoing.clear();
}

// Only queues, so the caller must hold mutex_; the thread that handled the datagram sends it
// later.
void RelayServer::send(const sockaddr_in& to, const Datagram& datagram) {
  outbox_.push_back({to, datagram});
}

void RelayServer::forward(const sockaddr_in& to, const Datagram& datagram) {
  send(to, datagram);
  meter_.countForwarded(datagram.size());
}

// Ties the challenge to the sender's address, the allocation and the time window, so it can be
// computed again when the Bind arrives without anything having been stored for the sender. Peers
// only send the nonce back, so the byte order chosen here concerns this server alone.
Nonce RelayServer::nonceFor(const sockaddr_in& from, const AllocationId& id,
                            std::int64_t window) const {
  Bytes message;
  const std::uint64_t key = addressKey(from);
  for (int i = 0; i < 8; ++i) message.push_back(static_cast<std::uint8_t>(key >> (8 * i)));
  message.insert(message.end(), id.begin(), id.end());
  for (int i = 0; i < 8; ++i) message.push_back(static_cast<std::uint8_t>(window >> (8 * i)));
  auto mac = hmacSha256(nonceSecret_, message);
  Nonce nonce{};
  std::copy(mac.begin(), mac.begin() + kNonceBytes, nonce.begin());
  return nonce;
}

void RelayServer::handle(const sockaddr_in& from, const std::uint8_t* data, std::size_t size,
                         std::int64_t now) {
  auto message = parse(data, size);
  if (!message) return;  // not ours, or damaged: nothing to answer
  try {
    switch (message->kind) {
      case Kind::BindRequest: {
        // Unknown allocations are refused at the Bind, once the sender has
        // shown it receives at its address.
        if (!allowBindFrom(from, now)) return;
        send(from, challenge(message->allocationId,
                             nonceFor(from, message->allocationId, now / kNonceWindowMs)));
        return;
      }
      case Kind::Bind:
        if (allowBindFrom(from, now)) handleBind(from, *message, now);
        return;
      case Kind::Data: handleData(from, *message, now); return;
      // The ping goes through handleData to refresh lastSeenMs; the kind test there keeps it from
      // being forwarded. An unbound sender gets no Pong, which tells it nothing is held for its
      // address.
      case Kind::Ping: {
        auto it = bindings_.find(addressKey(from));
        if (it == bindings_.end()) return;
        handleData(from, *message, now);
        send(from, header(Kind::Pong));
        return;
      }
      case Kind::Leave: handleLeave(from); return;
      default: return;  // relay-to-peer kinds are never accepted from a peer
    }
  } catch (const std::exception& e) {
    // Caught per datagram, so a failing store costs this sender its answer but not the rest of the
    // batch.
    logLine("relay: datagram from ", inet_ntoa(from.sin_addr), ":", ntohs(from.sin_port),
            " failed: ", e.what());
  }
}

// The port is left out, so all peers behind one address share a bucket. BindRequest and Bind both
// draw on it, so one complete handshake takes from it twice.
bool RelayServer::allowBindFrom(const sockaddr_in& from, std::int64_t now) {
  const std::uint32_t source = ntohl(from.sin_addr.s_addr);
  auto it = bindRates_.find(source);
  if (it == bindRates_.end()) {
    // The full scan runs only when a new source finds the table full. If nothing could be
    // forgotten the newcomer is refused, while sources already in the table are still served.
    if (bindRates_.size() >= kMostBindSources) forgetQuietSources(now);
    if (bindRates_.size() >= kMostBindSources) return false;
    it = bindRates_.emplace(source, TokenBucket{}).first;
  }
  const double rate = settings_.relayBindsPerSecond;
  return it->second.take(now, rate, 2 * rate);
}

// A full bucket has nothing left to hold against its source, so dropping it does not loosen the
// limit.
void RelayServer::forgetQuietSources(std::int64_t now) {
  const double rate = settings_.relayBindsPerSecond;
  for (auto it = bindRates_.begin(); it != bindRates_.end();)
    it = it->second.full(now, rate, 2 * rate) ? bindRates_.erase(it) : std::next(it);
}

void RelayServer::handleBind(const sockaddr_in& from, const Parsed& message, std::int64_t now) {
  const AllocationId& id = message.allocationId;
  const std::int64_t window = now / kNonceWindowMs;
  // Tested before the store is touched. At now = 65000 the window is 2, so nonces from windows 1
  // and 2 pass: one made at 59000 is good until 89999, and one from window 0 is refused.
  if (!equalSecrets(message.nonce.data(), nonceFor(from, id, window).data(), kNonceBytes) &&
      !equalSecrets(message.nonce.data(), nonceFor(from, id, window - 1).data(), kNonceBytes)) {
    send(from, refused(id, RefuseReason::BadProof));
    return;
  }
  const std::string allocationId = formatUuid(id);
  auto record = store_.findAllocation(allocationId, now);
  if (!record) {
    send(from, refused(id, RefuseReason::UnknownAllocation));
    return;
  }
  // The MAC covers the nonce, which is tied to this address and time, so the same Bind sent from
  // another address or after its windows fails.
  auto expected = hmacSha256(record->key, bindMessage(id, message.nonce));
  if (!equalSecrets(message.mac.data(), expected.data(), kMacBytes)) {
    send(from, refused(id, RefuseReason::BadProof));
    return;
  }
  const std::string hostId = record->isHost() ? record->id : record->hostAllocationId;
  auto found = live_.find(hostId);
  // A client may bind before its host, so either can create the live entry. The connection limit
  // belongs to the host's record, hence the second lookup for a client.
  if (found == live_.end()) {
    auto hostRecord = record->isHost() ? record : store_.findAllocation(hostId, now);
    if (!hostRecord) {
      send(from, refused(id, RefuseReason::UnknownAllocation));
      return;
    }
    found = live_.emplace(hostId, LiveAllocation{}).first;
    found->second.maxConnections = hostRecord->maxConnections;
  }
  LiveAllocation& live = found->second;
  const Connection connection{from, now, allocationId};
  // A repeated Bind for the same place keeps its binding. Otherwise the address gives up its old
  // place first: if it was client 3 of another host, that host is sent PeerLeft for 3. The count
  // before clientIds[...] keeps the lookup from inserting an entry.
  auto existing = bindings_.find(addressKey(from));
  if (existing != bindings_.end() &&
      !(existing->second.hostAllocationId == hostId &&
        (record->isHost() ? existing->second.connectionId == kHostConnection
                          : live.clientIds.count(allocationId) &&
                                live.clientIds[allocationId] == existing->second.connectionId)))
    unbindAddress(from);  // this address now speaks for another allocation
  if (record->isHost()) {
    // The host has moved to a new address. Its old binding must go, or datagrams from there would
    // still be forwarded as the host's; the clients stay connected.
    if (live.host && addressKey(live.host->address) != addressKey(from))
      bindings_.erase(addressKey(live.host->address));
    live.host = connection;
    bindings_[addressKey(from)] = {hostId, kHostConnection};
    send(from, bound(id, kHostConnection));
    logLine("relay: host bound allocation ", hostId);
    return;
  }
  auto known = live.clientIds.find(allocationId);
  std::uint16_t connectionId;
  bool isNew = known == live.clientIds.end();
  if (!isNew) {
    // A returning client keeps its connection id, so the host sees no change when the client's
    // address does. It takes no new place, so the limit is not tested.
    connectionId = known->second;
    auto& old = live.clients[connectionId];
    if (addressKey(old.address) != addressKey(from)) bindings_.erase(addressKey(old.address));
  } else {
    if (static_cast<int>(live.clients.size()) >= live.maxConnections) {
      send(from, refused(id, RefuseReason::Full));
      return;
    }
    // Ids move forward so that one just freed is not reused at once: after 1, 2 and 3 join and 2
    // leaves, the next client gets 4. Past 65535 the counter wraps to 0, and the loop steps over
    // ids in use and the host's.
    connectionId = live.nextConnection;
    while (live.clients.count(connectionId) || connectionId == kHostConnection) ++connectionId;
    live.nextConnection = static_cast<std::uint16_t>(connectionId + 1);
    live.clientIds[allocationId] = connectionId;
  }
  // clientIds, clients and bindings_ must agree on this client; dropClient removes it from all
  // three.
  live.clients[connectionId] = connection;
  bindings_[addressKey(from)] = {hostId, connectionId};
  send(from, bound(id, connectionId));
  if (isNew && live.host) send(live.host->address, peerEvent(Kind::PeerJoined, connectionId));
}

void RelayServer::handleData(const sockaddr_in& from, const Parsed& message, std::int64_t now) {
  auto binding = bindings_.find(addressKey(from));
  if (binding == bindings_.end()) return;  // unbound senders are not forwarded
  const double rate = settings_.relayDatagramsPerSecond;
  if (!binding->second.forwarding.take(now, rate, rate)) return;
  auto found = live_.find(binding->second.hostAllocationId);
  if (found == live_.end()) return;
  LiveAllocation& live = found->second;
  // The sender's id comes from its binding, not from the datagram, so a client cannot speak as
  // another peer. A host's datagram names the client it is for, while a client can reach only the
  // host.
  const std::uint16_t source = binding->second.connectionId;
  if (source == kHostConnection) {
    if (live.host) live.host->lastSeenMs = now;
    if (message.kind != Kind::Data) return;
    auto target = live.clients.find(message.connectionId);
    if (target == live.clients.end()) return;
    forward(target->second.address, data(kHostConnection, message.payload, message.payloadSize));
  } else {
    auto self = live.clients.find(source);
    if (self != live.clients.end()) self->second.lastSeenMs = now;
    if (message.kind != Kind::Data) return;
    if (message.connectionId != kHostConnection || !live.host) return;
    forward(live.host->address, data(source, message.payload, message.payloadSize));
  }
}

void RelayServer::handleLeave(const sockaddr_in& from) {
  auto binding = bindings_.find(addressKey(from));
  if (binding == bindings_.end()) return;
  // A copy, because freeAllocation and dropClient erase the binding and freeAllocation still needs
  // the host id afterwards.
  const Binding left = binding->second;
  if (left.connectionId == kHostConnection) {
    freeAllocation(left.hostAllocationId, "host left");
    return;
  }
  auto found = live_.find(left.hostAllocationId);
  if (found != live_.end()) dropClient(found->second, left.connectionId);
}

void RelayServer::dropClient(LiveAllocation& live, std::uint16_t connectionId) {
  auto client = live.clients.find(connectionId);
  if (client == live.clients.end()) return;
  // The client's record supplies the keys for the other two maps, so it is erased last.
  bindings_.erase(addressKey(client->second.address));
  live.clientIds.erase(client->second.allocationId);
  live.clients.erase(client);
  if (live.host) send(live.host->address, peerEvent(Kind::PeerLeft, connectionId));
}

void RelayServer::unbindAddress(const sockaddr_in& address) {
  auto binding = bindings_.find(addressKey(address));
  if (binding == bindings_.end()) return;
  const Binding old = binding->second;
  bindings_.erase(binding);
  auto found = live_.find(old.hostAllocationId);
  if (found == live_.end()) return;
  // Only the host's place is emptied; its clients stay, and a host can bind again. Meanwhile sweep
  // stops extending the allocation, so it ends once its time in the store runs out.
  if (old.connectionId == kHostConnection) found->second.host.reset();
  else dropClient(found->second, old.connectionId);
}

void RelayServer::freeAllocation(const std::string& hostId, const char* why) {
  auto found = live_.find(hostId);
  if (found != live_.end()) {
    LiveAllocation& live = found->second;
    // dropClient is not used here: it would erase from the map being walked and send the host a
    // PeerLeft for each client just before its own Closed.
    for (auto& [id, client] : live.clients) {
      send(client.address, header(Kind::Closed));
      bindings_.erase(addressKey(client.address));
    }
    if (live.host) {
      send(live.host->address, header(Kind::Closed));
      bindings_.erase(addressKey(live.host->address));
    }
    live_.erase(found);
  }
  // Reached even when nothing is live under this id, so an allocation that no peer ever bound is
  // removed as well.
  store_.deleteAllocation(hostId);
  logLine("relay: freed allocation ", hostId, " (", why, ")");
}

void RelayServer::sweep(std::int64_t now) {
  forgetQuietSources(now);
  const std::int64_t timeoutMs = secondsToMs(settings_.relayTimeoutSeconds);
  std::vector<std::string> silentHosts;
  std::vector<std::string> keep;
  for (auto& [hostId, live] : live_) {
    // Freeing is put off until after the loop because it erases from live_. The clients need no
    // check of their own, as freeAllocation closes them with the host.
    if (live.host && live.host->lastSeenMs < now - timeoutMs) {
      silentHosts.push_back(hostId);
      continue;
    }
    // Collected first, since dropClient erases from the map this loop walks.
    std::vector<std::uint16_t> silentClients;
    for (auto& [id, client] : live.clients)
      if (client.lastSeenMs < now - timeoutMs) silentClients.push_back(id);
    for (std::uint16_t id : silentClients) dropClient(live, id);
    if (live.host) keep.push_back(hostId);
  }
  for (const std::string& id : silentHosts) freeAllocation(id, "host silent");
  // Extending often enough that an allocation with a live host never reaches
  // its time in the store, rarely enough that the store is not written per datagram.
  if (now - lastExtendMs_ >= std::max<std::int64_t>(250, timeoutMs / 4)) {
    // With a timeout of 20 s the store is written about every 5 s, each time setting the end 20 s
    // ahead, so some 15 s remain when the next write is due.
    lastExtendMs_ = now;
    store_.extendAllocations(keep, now + timeoutMs);
  }
  // This also closes live entries whose host is gone, since only those with a host were extended
  // above.
  for (const std::string& id : store_.deleteExpiredAllocations(now))
    freeAllocation(id, "never used");
}

}  // namespace openride::services
