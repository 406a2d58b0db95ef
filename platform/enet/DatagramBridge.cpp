#include "platform/enet/DatagramBridge.h"

#include "core/log/Log.h"

namespace openride::enet {

namespace {
/// Re-sends of the Hello while the host has not answered.
constexpr auto kHelloInterval = std::chrono::milliseconds(200);
/// ENet datagrams kept while the keys are agreed; ENet re-sends anything lost beyond.
constexpr std::size_t kMaxWaiting = 32;
/// Datagrams moved per direction and route in one pump, so a flood cannot stall the frame.
constexpr int kMaxPerPump = 2048;
/// A client's route that hears nothing real for this long is closed (ENet has long dropped the peer by then).
constexpr auto kIdleRoute = std::chrono::seconds(30);
}  // namespace

DatagramBridge::DatagramBridge(OuterLink& link, net::CipherSuite* cipher, bool hostSide, Limits limits)
    : link_(&link), cipher_(cipher), hostSide_(hostSide), limits_(limits), buffer_(4096) {
  if (cipher_ && hostSide_) cookies_.emplace(*cipher_);
}

DatagramBridge::~DatagramBridge() {
  for (auto& [key, route] : routes_) enet_socket_destroy(route->socket);
}

Result<DatagramBridge::Route*> DatagramBridge::openRoute(std::uint64_t key) {
  auto route = std::make_unique<Route>();
  route->key = key;
  route->socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (route->socket == ENET_SOCKET_NULL) {
    return Result<Route*>::failure("net", "cannot create a loopback socket for a peer");
  }
  enet_socket_set_option(route->socket, ENET_SOCKOPT_NONBLOCK, 1);
  ENetAddress local;
  enet_address_set_host_ip(&local, "127.0.0.1");
  local.port = 0;
  ENetAddress bound;
  if (enet_socket_bind(route->socket, &local) != 0 || enet_socket_get_address(route->socket, &bound) != 0) {
    enet_socket_destroy(route->socket);
    return Result<Route*>::failure("net", "cannot bind a loopback socket for a peer");
  }
  route->port = bound.port;
  route->opened = route->lastHeard = std::chrono::steady_clock::now();
  if (cipher_) {
    route->session = std::make_unique<net::SecureSession>(
        *cipher_, hostSide_ ? net::SecureSession::Role::Host : net::SecureSession::Role::Client);
  }
  Route* raw = route.get();
  keyOfPort_[raw->port] = key;
  routes_[key] = std::move(route);
  return raw;
}

void DatagramBridge::closeRoute(std::uint64_t key) {
  auto it = routes_.find(key);
  if (it == routes_.end()) return;
  keyOfPort_.erase(it->second->port);
  enet_socket_destroy(it->second->socket);
  routes_.erase(it);
}

void DatagramBridge::confirm(std::uint16_t routePort) {
  auto it = keyOfPort_.find(routePort);
  if (it != keyOfPort_.end()) routes_[it->second]->confirmed = true;
}

void DatagramBridge::forget(std::uint16_t routePort) {
  auto it = keyOfPort_.find(routePort);
  if (it != keyOfPort_.end()) closeRoute(it->second);
}

Result<ENetAddress> DatagramBridge::addHostRoute(std::uint64_t hostKey) {
  Result<Route*> route = openRoute(hostKey);
  if (!route) return route.error();
  ENetAddress routeAddress;
  enet_address_set_host_ip(&routeAddress, "127.0.0.1");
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
  drainRoutes();
  link_->flushSends();
}

void DatagramBridge::drainRoutes() {
  // Asking each route in turn costs a system call per peer per pump, most of
  // them finding nothing; one poll over all of them costs one.
  readiness_.clear();
  polled_.clear();
  for (auto& [key, route] : routes_) {
    readiness_.push_back(pollfd{route->socket, POLLIN, 0});
    polled_.push_back(route.get());
  }
  if (readiness_.empty() || ::poll(readiness_.data(), readiness_.size(), 0) <= 0) return;
  for (std::size_t i = 0; i < readiness_.size(); ++i) {
    if (readiness_[i].revents & POLLIN) fromEnet(*polled_[i]);
  }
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
    toEnet(*route, data, size);
    return;
  }
  using Outcome = net::SecureSession::Outcome;
  auto received = route->session->receive(data, size);
  switch (received.outcome) {
    case Outcome::Data:
      route->lastHeard = std::chrono::steady_clock::now();
      toEnet(*route, received.plaintext.data(), received.plaintext.size());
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

void DatagramBridge::fromEnet(Route& route) {
  for (std::size_t moved = 0; moved < static_cast<std::size_t>(kMaxPerPump);) {
    for (std::size_t i = 0; i < kRouteBatch; ++i) {
      routeVectors_[i] = iovec{routeSlots_.data() + i * kRouteSlot, kRouteSlot};
      mmsghdr& h = routeHeaders_[i];
      h = mmsghdr{};
      h.msg_hdr.msg_name = &routeFrom_[i];
      h.msg_hdr.msg_namelen = sizeof(sockaddr_in);
      h.msg_hdr.msg_iov = &routeVectors_[i];
      h.msg_hdr.msg_iovlen = 1;
    }
    const int n = ::recvmmsg(route.socket, routeHeaders_.data(), kRouteBatch, MSG_DONTWAIT, nullptr);
    if (n <= 0) return;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      const mmsghdr& h = routeHeaders_[i];
      if (h.msg_hdr.msg_flags & MSG_TRUNC) continue;
      if (ntohs(routeFrom_[i].sin_port) != enetAddress_.port) continue;  // only ENet itself talks to a route
      toOutside(route, routeSlots_.data() + i * kRouteSlot, h.msg_len);
    }
    moved += static_cast<std::size_t>(n);
    // A short read emptied the socket: no need to ask again and hear that it is empty.
    if (static_cast<std::size_t>(n) < kRouteBatch) return;
  }
}

void DatagramBridge::toEnet(Route& route, const std::uint8_t* data, std::size_t size) {
  ENetBuffer buffer;
  buffer.data = const_cast<std::uint8_t*>(data);
  buffer.dataLength = size;
  enet_socket_send(route.socket, &enetAddress_, &buffer, 1);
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
  const auto sealed = route.session->seal(data, size);
  link_->send(route.key, sealed.data(), sealed.size());
}

}  // namespace openride::enet
