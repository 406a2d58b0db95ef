#include "platform/enet/DatagramBridge.h"

#include <netinet/in.h>

#include <cstring>

#include "core/log/Log.h"

namespace openride::enet {

namespace {
/// Re-sends of the Hello while the host has not answered.
constexpr auto kHelloInterval = std::chrono::milliseconds(200);
/// ENet datagrams kept while the keys are agreed; ENet re-sends anything lost beyond.
constexpr std::size_t kMaxWaiting = 32;
/// Datagrams taken from the outer link in one pump, so a flood cannot stall the frame.
constexpr int kMaxPerPump = 2048;
/// A client's route that hears nothing real for this long is closed (ENet has long dropped the peer by then).
constexpr auto kIdleRoute = std::chrono::seconds(30);
/// Datagrams waiting for ENet at most; beyond, they are dropped as a full socket buffer would drop them.
constexpr std::size_t kMaxForEnet = 4096;
/// The host part of every route's address: a loopback address, though no socket has it.
const enet_uint32 kRouteHost = htonl(INADDR_LOOPBACK);

/// ENet's datagram header without a sent time: the peer id and flags.
constexpr std::size_t kShortHeader = 2;

/// The length of an ENet datagram's header (with its sent time or without),
/// 0 for one that is compressed or too short to tell.
std::size_t headerBytes(const std::uint8_t* data, std::size_t size) {
  if (size < kShortHeader) return 0;
  const std::uint16_t peerWord = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
  if (peerWord & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return 0;
  const std::size_t bytes = peerWord & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? sizeof(ENetProtocolHeader) : kShortHeader;
  return size >= bytes ? bytes : 0;
}

/// Whether an ENet datagram holds acknowledgements and nothing else. Such a
/// datagram has the short header (no sent time: it carries nothing reliable)
/// and commands of one fixed size.
bool acknowledgementsOnly(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t command = sizeof(ENetProtocolAcknowledge);
  if (size <= kShortHeader || (size - kShortHeader) % command != 0) return false;
  const std::uint16_t peerWord = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
  if (peerWord & ENET_PROTOCOL_HEADER_FLAG_MASK) return false;
  for (std::size_t at = kShortHeader; at < size; at += command) {
    if ((data[at] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_ACKNOWLEDGE) return false;
  }
  return true;
}
}  // namespace

DatagramBridge::DatagramBridge(OuterLink& link, net::CipherSuite* cipher, bool hostSide, Limits limits)
    : link_(&link), cipher_(cipher), hostSide_(hostSide), limits_(limits), buffer_(4096) {
  if (cipher_ && hostSide_) cookies_.emplace(*cipher_);
}

std::optional<std::uint16_t> DatagramBridge::freePort() {
  // Port 0 is no address; every other is free unless an open route has it.
  for (int tries = 0; tries < 0x10000; ++tries) {
    const std::uint16_t port = nextPort_++;
    if (nextPort_ == 0) nextPort_ = 1;
    if (port != 0 && routeOfPort_.count(port) == 0) return port;
  }
  return std::nullopt;
}

Result<DatagramBridge::Route*> DatagramBridge::openRoute(std::uint64_t key) {
  const std::optional<std::uint16_t> port = freePort();
  if (!port) return Result<Route*>::failure("net", "no route left for a peer: every port is in use");
  auto route = std::make_unique<Route>();
  route->key = key;
  route->port = *port;
  route->opened = route->lastHeard = std::chrono::steady_clock::now();
  if (cipher_) {
    route->session = std::make_unique<net::SecureSession>(
        *cipher_, hostSide_ ? net::SecureSession::Role::Host : net::SecureSession::Role::Client);
  }
  Route* raw = route.get();
  routeOfPort_[raw->port] = raw;
  routes_[key] = std::move(route);
  return raw;
}

void DatagramBridge::closeRoute(std::uint64_t key) {
  auto it = routes_.find(key);
  if (it == routes_.end()) return;
  routeOfPort_.erase(it->second->port);
  routes_.erase(it);
}

void DatagramBridge::confirm(std::uint16_t routePort) {
  auto it = routeOfPort_.find(routePort);
  if (it != routeOfPort_.end()) it->second->confirmed = true;
}

void DatagramBridge::forget(std::uint16_t routePort) {
  auto it = routeOfPort_.find(routePort);
  if (it != routeOfPort_.end()) closeRoute(it->second->key);
}

Result<ENetAddress> DatagramBridge::addHostRoute(std::uint64_t hostKey) {
  Result<Route*> route = openRoute(hostKey);
  if (!route) return route.error();
  ENetAddress routeAddress;
  routeAddress.host = kRouteHost;
  routeAddress.port = route.value()->port;
  return routeAddress;
}

void DatagramBridge::pump() {
  link_->service();
  std::uint64_t from = 0;
  for (int i = 0; i < kMaxPerPump; ++i) {
    const int n = link_->receive(from, buffer_.data(), buffer_.size());
    if (n == 0) break;
    if (n < 0) continue;  // an oversized or failed read: that datagram is gone
    fromOutside(from, buffer_.data(), static_cast<std::size_t>(n));
  }
  const auto now = std::chrono::steady_clock::now();
  keys_.clear();
  for (auto& [key, route] : routes_) keys_.push_back(key);
  for (std::uint64_t key : keys_) {
    auto it = routes_.find(key);
    if (it == routes_.end()) continue;
    Route& route = *it->second;
    const bool expired = route.confirmed ? now - route.lastHeard > kIdleRoute
                                         : now - route.opened > limits_.pendingLifetime;
    if (hostSide_ && expired) {
      closeRoute(key);
      continue;
    }
    if (route.session && !hostSide_ && !route.session->established() && now - route.lastHello >= kHelloInterval) {
      const auto hello = route.session->hello();
      link_->send(route.key, hello.data(), hello.size());
      route.lastHello = now;
    }
  }
  link_->flushSends();
}

bool DatagramBridge::admitStranger(std::uint64_t key, const std::uint8_t* data, std::size_t size) {
  if (cookies_) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_);
    auto screened = cookies_->screen(key, data, size, static_cast<std::uint32_t>(seconds.count()));
    switch (screened.verdict) {
      case net::HelloCookies::Verdict::NotAHello:
        ++refused_;
        return false;
      case net::HelloCookies::Verdict::Answered:
        link_->send(key, screened.reply.data(), screened.reply.size());
        return false;
      case net::HelloCookies::Verdict::Admitted:
        break;
    }
  }
  makeRoomForPending();
  return true;
}

void DatagramBridge::makeRoomForPending() {
  std::size_t pending = 0;
  Route* oldest = nullptr;
  for (auto& [key, route] : routes_) {
    if (route->confirmed) continue;
    ++pending;
    if (!oldest || route->opened < oldest->opened) oldest = route.get();
  }
  // The newest proven peer is the likelier real one: a stranger's route gives way.
  if (oldest && pending >= std::max<std::size_t>(1, limits_.pending)) closeRoute(oldest->key);
}

void DatagramBridge::fromOutside(std::uint64_t key, const std::uint8_t* data, std::size_t size) {
  auto it = routes_.find(key);
  Route* route = it == routes_.end() ? nullptr : it->second.get();
  if (!route) {
    // A client hears only its host.
    if (!hostSide_ || !admitStranger(key, data, size)) {
      if (!hostSide_) ++refused_;
      return;
    }
    Result<Route*> opened = openRoute(key);
    if (!opened) {
      log::warn("network: ", opened.error().message);
      return;
    }
    route = opened.value();
  }
  if (!route->session) {
    route->lastHeard = std::chrono::steady_clock::now();
    queueForEnet(*route, data, size);
    return;
  }
  using Outcome = net::SecureSession::Outcome;
  net::SecureSession::Received& received = received_;
  route->session->receive(data, size, received);
  switch (received.outcome) {
    case Outcome::Data:
      route->lastHeard = std::chrono::steady_clock::now();
      queueForEnet(*route, received.plaintext.data(), received.plaintext.size());
      return;
    case Outcome::Handshake:
      if (!received.reply.empty()) link_->send(route->key, received.reply.data(), received.reply.size());
      if (!hostSide_ && route->session->established()) {
        auto waiting = std::move(route->waiting);
        route->waiting.clear();
        for (auto& d : waiting) toOutside(*route, d.data(), d.size());
      }
      return;
    case Outcome::Ignored:
      return;
    case Outcome::Replayed:
    case Outcome::Forged:
    case Outcome::Malformed:
      ++refused_;
      return;
  }
}

int DatagramBridge::fromEnet(const ENetAddress& to, const ENetBuffer* buffers, std::size_t count) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) size += buffers[i].dataLength;
  auto it = to.host == kRouteHost ? routeOfPort_.find(to.port) : routeOfPort_.end();
  // A peer whose route has closed: what ENet says to it is lost, as on a dead link.
  if (it == routeOfPort_.end()) return static_cast<int>(size);
  Route& route = *it->second;
  gathered_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const auto* piece = static_cast<const std::uint8_t*>(buffers[i].data);
    gathered_.insert(gathered_.end(), piece, piece + buffers[i].dataLength);
  }
  if (acknowledgementsOnly(gathered_.data(), gathered_.size())) {
    holdAcknowledgements(route, gathered_.data(), gathered_.size());
    return static_cast<int>(size);
  }
  auto& held = route.heldAcknowledgements;
  const std::size_t header = headerBytes(gathered_.data(), gathered_.size());
  if (!held.empty() && header != 0 && gathered_.size() + held.size() - kShortHeader <= limits_.datagramBytes) {
    // First after the header, where they are read as if they had come alone before
    // this datagram: ENet stops at a command it refuses, and an acknowledgement
    // (of a connect, say) may be what lets the rest be taken.
    gathered_.insert(gathered_.begin() + static_cast<std::ptrdiff_t>(header), held.begin() + kShortHeader, held.end());
    held.clear();
  }
  toOutside(route, gathered_.data(), gathered_.size());
  return static_cast<int>(size);
}

void DatagramBridge::holdAcknowledgements(Route& route, const std::uint8_t* data, std::size_t size) {
  auto& held = route.heldAcknowledgements;
  // Too many to ride in one datagram: the older ones go now, alone.
  if (!held.empty() && held.size() + size - kShortHeader > limits_.datagramBytes) {
    toOutside(route, held.data(), held.size());
    held.clear();
  }
  if (held.empty()) {
    held.assign(data, data + size);
    holding_.push_back(route.port);
  } else {
    held.insert(held.end(), data + kShortHeader, data + size);
  }
}

void DatagramBridge::releaseAcknowledgements() {
  for (std::uint16_t port : holding_) {
    auto it = routeOfPort_.find(port);
    if (it == routeOfPort_.end()) continue;
    auto& held = it->second->heldAcknowledgements;
    if (!held.empty()) toOutside(*it->second, held.data(), held.size());
    held.clear();
  }
  holding_.clear();
}

void DatagramBridge::queueForEnet(const Route& route, const std::uint8_t* data, std::size_t size) {
  if (forEnetNext_ == forEnet_.size()) {
    // ENet read everything queued before: start the buffer again.
    forEnet_.clear();
    forEnetBytes_.clear();
    forEnetNext_ = 0;
  }
  if (forEnet_.size() - forEnetNext_ >= kMaxForEnet) return;
  forEnet_.push_back(ForEnet{forEnetBytes_.size(), size, route.port});
  forEnetBytes_.insert(forEnetBytes_.end(), data, data + size);
}

int DatagramBridge::toEnet(ENetAddress& from, ENetBuffer& buffer) {
  while (forEnetNext_ < forEnet_.size()) {
    const ForEnet& d = forEnet_[forEnetNext_++];
    // The route may have closed since; a datagram longer than ENet reads is dropped as a socket would cut it.
    if (routeOfPort_.count(d.port) == 0 || d.size > buffer.dataLength) continue;
    std::memcpy(buffer.data, forEnetBytes_.data() + d.begin, d.size);
    from.host = kRouteHost;
    from.port = d.port;
    return static_cast<int>(d.size);
  }
  return 0;
}

void DatagramBridge::toOutside(Route& route, const std::uint8_t* data, std::size_t size) {
  if (!route.session) {
    link_->send(route.key, data, size);
    return;
  }
  if (!route.session->established()) {
    if (route.waiting.size() < kMaxWaiting) route.waiting.emplace_back(data, data + size);
    return;
  }
  route.session->seal(data, size, sealed_);
  link_->send(route.key, sealed_.data(), sealed_.size());
}

}  // namespace openride::enet
