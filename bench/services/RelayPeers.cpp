/*
 * Opens the loopback endpoints the relay benchmarks measure and drives them in bulk. A RelayPair
 * is arranged over HTTP and then bound at both ends, while UdpEcho and UdpSocket form the direct
 * path. RelayRoom and TurnRoom put two different servers behind the same send and drain calls, so
 * forwardRate runs an identical loop over either. The core helpers divide the machine between
 * servers and senders; the set of allowed cores is remembered from the first request, which
 * therefore has to come before the calling thread is pinned.
 */
#include "bench/services/RelayPeers.h"

#include <arpa/inet.h>
#include <sched.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/sodium/SodiumAuthenticator.h"

namespace openride::bench {

using namespace std::chrono_literals;

// Built at first use and kept until the program ends, so the reference stays valid for every
// client given it.
const services::MessageAuthenticator& relayAuthenticator() {
  static const sodium::SodiumAuthenticator authenticator;
  return authenticator;
}

namespace {

// Serves both the allocation reply and the join reply, which are read through the same fields;
// only isHost tells the two ends apart.
services::RelayConnectionData connectionData(const Json& a, bool isHost) {
  services::RelayConnectionData d;
  d.host = a["relay"]["host"];
  d.port = a["relay"]["port"];
  d.allocationId = a["allocationId"];
  std::string key = a["key"];
  // 64 bytes is room to decode into, not the key's length. Decoding reports the real length and
  // the key is cut to it: 44 base64 characters ending in one = give 32 bytes.
  d.key.resize(64);
  std::size_t length = 0;
  sodium_base642bin(d.key.data(), d.key.size(), key.data(), key.size(), nullptr, &length, nullptr,
                    sodium_base64_VARIANT_ORIGINAL);
  d.key.resize(length);
  d.isHost = isHost;
  return d;
}

// Port 0 asks the kernel to choose a free port when the address is bound.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// Gives bursts room to wait until they are read. It is a request: Linux caps the size at
// net.core.rmem_max.
void enlargeReceiveBuffer(int socket) {
  int big = 4 * 1024 * 1024;
  setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
}

}  // namespace

// The order is fixed by what each step needs: the join code is asked for by allocation id, and the
// client joins with that code. The host connects first, and if it fails the client isn't tried.
RelayPair::RelayPair(ShippedServer& server) {
  Json allocation = server.post("/v1/relay/allocations", {{"maxConnections", 1}});
  auto code = server.http->Get(
      ("/v1/relay/allocations/" + allocation["allocationId"].get<std::string>() + "/joincode").c_str(), server.auth);
  if (!code) throw std::runtime_error("relay join code request failed");
  Json joined = server.post("/v1/relay/join", {{"joinCode", Json::parse(code->body)["joinCode"]}});
  if (!host.connect(connectionData(allocation, true), 5s) || !client.connect(connectionData(joined, false), 5s))
    throw std::runtime_error("relay bind failed");
  enlargeReceiveBuffer(host.nativeHandle());
  enlargeReceiveBuffer(client.nativeHandle());
}

UdpEcho::UdpEcho() {
  socket_ = socket(AF_INET, SOCK_DGRAM, 0);
  address_ = loopback(0);
  bind(socket_, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
  socklen_t length = sizeof address_;
  // The bind used port 0, so the chosen port is read back here; without this, address() would hand
  // out port 0.
  getsockname(socket_, reinterpret_cast<sockaddr*>(&address_), &length);
  enlargeReceiveBuffer(socket_);
  // 50 ms: how late the thread notices the end.
  timeval timeout{0, 50000};
  setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  // Started last, because the thread uses the socket at once and relies on its timeout.
  thread_ = std::thread([this] {
    std::uint8_t buffer[2048];
    while (running_) {
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      ssize_t n = recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      // A timeout gives -1 and merely leads back to the check of running_. Replies go to whichever
      // address sent the datagram, so one echo can serve several senders.
      if (n > 0)
        sendto(socket_, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
  });
}

UdpEcho::~UdpEcho() {
  // The thread must be joined before the socket is closed, or it could receive on a descriptor
  // already closed or reused.
  running_ = false;
  thread_.join();
  close(socket_);
}

// Binding at once gives the socket its port, so address() can be passed to a sender before
// anything is sent.
UdpSocket::UdpSocket() {
  socket_ = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a = loopback(0);
  bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  enlargeReceiveBuffer(socket_);
}

UdpSocket::~UdpSocket() { close(socket_); }

sockaddr_in UdpSocket::address() const {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &length);
  return a;
}

// Connecting a UDP socket sends nothing; it sets the peer. The one-second limit is set here, so a
// socket that was never connected waits without limit in a plain recv.
void UdpSocket::connectTo(const sockaddr_in& to) {
  connect(socket_, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  timeval timeout{1, 0};
  setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

bool UdpSocket::roundTrip(const std::uint8_t* data, std::size_t size) {
  ::send(socket_, data, size, 0);
  std::uint8_t buffer[2048];
  // Only the length is compared. A timeout gives -1 and counts as lost, and a payload over 2048
  // bytes can't match, since the buffer cuts it short.
  return recv(socket_, buffer, sizeof buffer, 0) == static_cast<ssize_t>(size);
}

RelayRoom::RelayRoom(ShippedServer& server) : pair_(server) {}

void RelayRoom::send(const std::uint8_t* data, std::size_t size) {
  pair_.client.send(relaywire::kHostConnection, data, size);
}

// Other events are taken from the queue as well but add nothing to the count.
std::int64_t RelayRoom::drain() {
  std::int64_t arrived = 0;
  while (auto event = pair_.host.receive(0ms)) arrived += event->type == relay::RelayEvent::Type::Data;
  return arrived;
}

// The allocation comes first, as the permission and the channel both belong to it. The receiver is
// already bound by then, being declared before the sender.
TurnRoom::TurnRoom(const sockaddr_in& server, const TurnCredential& credential) : sender_(server, credential) {
  sender_.allocate(5s);
  sender_.permit(receiver_.address());
  sender_.bindChannel(kChannel, receiver_.address());
}

void TurnRoom::send(const std::uint8_t* data, std::size_t size) { sender_.sendChannelData(kChannel, data, size); }

// MSG_DONTWAIT is needed because the receiver has no timeout: a plain recv on an empty socket
// would hold up the sending thread.
std::int64_t TurnRoom::drain() {
  std::int64_t arrived = 0;
  std::uint8_t buffer[2048];
  while (recv(receiver_.handle(), buffer, sizeof buffer, MSG_DONTWAIT) > 0) ++arrived;
  return arrived;
}

ForwardCount forwardRate(const std::vector<std::unique_ptr<ForwardRoom>>& rooms, std::chrono::milliseconds duration,
                         const std::vector<int>& senderCores) {
  const std::vector<std::uint8_t> payload(200, 0x33);
  std::atomic<std::int64_t> received{0}, sent{0};
  const auto end = std::chrono::steady_clock::now() + duration;
  std::vector<std::thread> senders;
  for (const auto& room : rooms)
    senders.emplace_back([&, r = room.get()] {
      // 0 means the calling thread, so each sender has to pin itself from inside.
      if (!senderCores.empty()) pinThreads(0, senderCores);
      // Counted locally and added to the shared totals once at the end, so the senders don't
      // contend for the atomics while measured.
      std::int64_t mine = 0, groups = 0;
      while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 32; ++i) r->send(payload.data(), payload.size());
        // Draining after each 32 keeps the receiver's buffer from filling. Datagrams still on
        // their way when the loop ends count as sent but not as arrived.
        mine += r->drain();
        ++groups;
      }
      received += mine;
      sent += groups * 32;
    });
  for (std::thread& t : senders) t.join();
  const double arrived = static_cast<double>(received);
  // 300,000 arrivals in 1.5 s are 200,000 per second; with 320,000 sent, the delivered fraction is
  // 0.9375. With no rooms nothing is sent, and the fraction is 0.
  return {arrived / std::chrono::duration<double>(duration).count(),
          sent > 0 ? arrived / static_cast<double>(sent) : 0};
}

namespace {

std::vector<int> allowedCores() {
  // The set this program started with, taken once: its sender threads pin themselves later.
  static const std::vector<int> cores = [] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> out;
    // Core numbers can have gaps, for example 0, 2 and 3, so the numbers themselves are kept
    // instead of a count.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) out.push_back(cpu);
    return out;
  }();
  return cores;
}

}  // namespace

// May return fewer than asked: 4 on a machine with 2 allowed cores gives 2, so callers should go
// by the size of the result.
std::vector<int> firstCores(int count) {
  std::vector<int> cores = allowedCores();
  if (static_cast<int>(cores.size()) > count) cores.resize(static_cast<std::size_t>(count));
  return cores;
}

// Empty when `taken` covers every allowed core; forwardRate then leaves its senders unpinned.
std::vector<int> coresBesides(const std::vector<int>& taken) {
  std::vector<int> out;
  for (int cpu : allowedCores())
    if (std::find(taken.begin(), taken.end(), cpu) == taken.end()) out.push_back(cpu);
  return out;
}

void pinThreads(pid_t pid, const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cores) CPU_SET(cpu, &set);
  if (pid == 0) {
    sched_setaffinity(0, sizeof set, &set);
    return;
  }
  // Linux keeps affinity per thread, and each entry here is named by a thread id. Threads started
  // later inherit the affinity of the thread that creates them.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
    sched_setaffinity(std::stoi(task.path().filename().string()), sizeof set, &set);
}

}  // namespace openride::bench
