/*
 * Talks to a relay over one UDP socket. Connecting runs a challenge handshake that proves
 * knowledge of the allocation key; after that, payloads go out wrapped for a target and incoming
 * datagrams come back as events. connected_ is set only by a finished handshake and gates
 * everything sent later, while receiving needs only an open socket. Nothing runs in the
 * background, so the owner has to keep calling receive and keepAlive.
 */
#include "platform/relay/RelayDatagramClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <type_traits>

namespace openride::relay {

using namespace relaywire;
using Clock = std::chrono::steady_clock;

namespace {

// Lost handshake datagrams are sent again after this long.
constexpr auto kResendInterval = std::chrono::milliseconds(200);

static_assert(std::is_same_v<Mac, services::MessageTag>, "the binding carries an HMAC-SHA-256 tag");

// A reason the switch does not name reaches the last line, so it still gets a readable message.
const char* refusalText(RefuseReason reason) {
  switch (reason) {
    case RefuseReason::UnknownAllocation: return "the relay does not know this allocation (expired?)";
    case RefuseReason::BadProof: return "the relay refused the allocation key";
    case RefuseReason::Full: return "the relay allocation has no free connection";
  }
  return "the relay refused the binding";
}

}  // namespace

RelayDatagramClient::~RelayDatagramClient() {
  if (socket_ >= 0) ::close(socket_);
}

Result<Done> RelayDatagramClient::refuse(const std::string& message) {
  return Result<Done>::failure("relay", message);
}

// True means that the system accepted the whole datagram, not that the relay received it.
bool RelayDatagramClient::sendRaw(const Datagram& datagram) {
  return ::send(socket_, datagram.data(), datagram.size(), 0) ==
         static_cast<ssize_t>(datagram.size());
}

// Waits for a handshake reply for this allocation and skips other datagrams without extending the
// deadline. Less than a whole millisecond left counts as time up.
std::optional<Parsed> RelayDatagramClient::awaitReply(Clock::time_point until,
                                                      std::vector<std::uint8_t>& buffer) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{socket_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = ::recv(socket_, buffer.data(), buffer.size(), 0);
    // An error is skipped like an empty datagram. On a connected UDP socket it may only report
    // that an earlier send found no listener, and a relay that comes up before the deadline can
    // still answer.
    if (n <= 0) continue;
    auto parsed = parse(buffer.data(), static_cast<std::size_t>(n));
    if (parsed && parsed->allocationId == allocationId_ &&
        (parsed->kind == Kind::Challenge || parsed->kind == Kind::Bound ||
         parsed->kind == Kind::Refused))
      return parsed;
  }
}

// Handshake: a bind request brings a challenge with a nonce, the client answers with an HMAC over
// allocation id and nonce, and the relay confirms with a connection id. The key itself goes only
// into the HMAC. A malformed id returns before an existing connection is touched.
Result<Done> RelayDatagramClient::connect(const services::RelayConnectionData& server,
                                  std::chrono::milliseconds timeout) {
  auto id = parseAllocationId(server.allocationId);
  if (!id) return refuse("allocation id is not in 8-4-4-4-12 hex form: " + server.allocationId);
  allocationId_ = *id;
  if (socket_ >= 0) ::close(socket_);
  // Cleared before the steps that can fail, so after a failed reconnect send() refuses instead of
  // using the old binding.
  connected_ = false;
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return refuse(std::string("relay socket: ") + std::strerror(errno));
  sockaddr_in relay{};
  relay.sin_family = AF_INET;
  relay.sin_port = htons(server.port);
  if (::inet_pton(AF_INET, server.host.c_str(), &relay.sin_addr) != 1)
    return refuse("relay host must be an IPv4 address, got " + server.host);
  // A connected UDP socket only hears the relay: nobody else can inject datagrams.
  if (::connect(socket_, reinterpret_cast<sockaddr*>(&relay), sizeof relay) != 0)
    return refuse(std::string("relay connect: ") + std::strerror(errno));

  // The spare 64 bytes let a slightly oversized datagram show its real length instead of being cut
  // to the maximum.
  std::vector<std::uint8_t> buffer(kMaxDatagram + 64);
  const auto deadline = Clock::now() + timeout;
  std::optional<Nonce> nonce;
  while (Clock::now() < deadline) {
    // The nonce is the handshake's whole state: without one the request is sent, with one the
    // proof. Each pass repeats the current step, so a lost datagram in either direction costs one
    // 200 ms interval. A newer challenge replaces the nonce, and the next proof uses it.
    sendRaw(nonce ? bind(allocationId_, *nonce,
                         authenticator_.hmacSha256(server.key, bindMessage(allocationId_, *nonce)))
                  : bindRequest(allocationId_));
    auto reply = awaitReply(std::min(deadline, Clock::now() + kResendInterval), buffer);
    if (!reply) continue;
    if (reply->kind == Kind::Refused) return refuse(refusalText(reply->reason));
    if (reply->kind == Kind::Challenge) nonce = reply->nonce;
    // Without a nonce no proof has been sent in this attempt, so such a confirmation is ignored.
    if (reply->kind == Kind::Bound && nonce) {
      connectionId_ = reply->connectionId;
      connected_ = true;
      return Result<Done>::success();
    }
  }
  return refuse("the relay at " + server.host + ":" + std::to_string(server.port) +
              " did not answer the binding");
}

Result<Done> RelayDatagramClient::send(std::uint16_t target, const std::uint8_t* payload,
                                       std::size_t size) {
  if (!connected_) return refuse("not bound at the relay");
  if (size > kMaxPayload) {
    return refuse("a datagram of " + std::to_string(size) + " bytes is larger than the relay carries (" +
                  std::to_string(kMaxPayload) + ")");
  }
  if (!sendRaw(data(target, payload, size))) return refuse(std::string("relay send: ") + std::strerror(errno));
  return Result<Done>::success();
}

// Returns at most one event per call, or nothing once the time is up; datagrams that give no event
// are skipped within the same deadline.
std::optional<RelayEvent> RelayDatagramClient::receive(std::chrono::milliseconds timeout) {
  if (socket_ < 0) return std::nullopt;
  std::vector<std::uint8_t> buffer(kMaxDatagram + 64);
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    pollfd ready{socket_, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped because a negative timeout makes poll wait forever. With 0 it still looks once, so a
    // zero timeout drains datagrams already queued.
    if (::poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(0, left.count()))) <= 0)
      return std::nullopt;
    // Poll can report a datagram that the system then drops, for example over a bad checksum; a
    // blocking read would then outlast the timeout.
    const ssize_t n = ::recv(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n <= 0) continue;
    auto parsed = parse(buffer.data(), static_cast<std::size_t>(n));
    if (!parsed) continue;
    RelayEvent event;
    switch (parsed->kind) {
      case Kind::Data:
        event.type = RelayEvent::Type::Data;
        event.connectionId = parsed->connectionId;
        // Copied, so the event does not depend on this call's buffer.
        event.payload.assign(parsed->payload, parsed->payload + parsed->payloadSize);
        return event;
      case Kind::PeerJoined:
      case Kind::PeerLeft:
        event.type = parsed->kind == Kind::PeerJoined ? RelayEvent::Type::PeerJoined
                                                      : RelayEvent::Type::PeerLeft;
        event.connectionId = parsed->connectionId;
        return event;
      case Kind::Closed:
        // Stops further sends, but the socket stays open until the next connect() or the
        // destructor.
        connected_ = false;
        event.type = RelayEvent::Type::Closed;
        return event;
      case Kind::Pong: event.type = RelayEvent::Type::Pong; return event;
      default: continue;  // late handshake replies
    }
  }
}

// The result is ignored, as the next ping makes up for a lost one. The answer arrives through
// receive() as a Pong event.
void RelayDatagramClient::keepAlive() {
  if (connected_) sendRaw(header(Kind::Ping));
}

// Sent once, with no reply awaited. A second call sends nothing.
void RelayDatagramClient::leave() {
  if (connected_) sendRaw(header(Kind::Leave));
  connected_ = false;
}

}  // namespace openride::relay
