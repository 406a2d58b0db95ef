/*
 * Talks to a TURN server over one connected UDP socket, in two separate ways. Allocation,
 * permission and channel requests are built as attribute lists and pass through a request loop
 * that resends, matches answers by transaction id and responds to authentication challenges. The
 * realm, nonce and key learned from a challenge stay in the object, so later requests are signed
 * from the start. Relayed data skips all of that and travels as bare ChannelData frames. Both
 * kinds share the socket, so each reader drops what belongs to the other, and the allocation has
 * to come before permissions, channels and data.
 */
#include "bench/services/TurnClient.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <random>
#include <stdexcept>

namespace openride::bench {

namespace {

// Goes into each request header and is also the mask for XORed addresses: its top 16 bits for the
// port, all 32 for an IPv4 address.
constexpr std::uint32_t kCookie = 0x2112A442;
constexpr std::size_t kHeaderBytes = 20;

// Methods; a success answer adds 0x0100 to the type, an error answer 0x0110.
constexpr std::uint16_t kAllocate = 0x0003;
constexpr std::uint16_t kCreatePermission = 0x0008;
constexpr std::uint16_t kChannelBind = 0x0009;
constexpr std::uint16_t kSuccess = 0x0100;
constexpr std::uint16_t kError = 0x0110;

// Attribute types are a separate number space from the methods: 0x0008 is CreatePermission as a
// message type but MESSAGE-INTEGRITY inside a message.
constexpr std::uint16_t kUsername = 0x0006;
constexpr std::uint16_t kMessageIntegrity = 0x0008;
constexpr std::uint16_t kErrorCode = 0x0009;
constexpr std::uint16_t kChannelNumber = 0x000C;
constexpr std::uint16_t kXorPeerAddress = 0x0012;
constexpr std::uint16_t kRealm = 0x0014;
constexpr std::uint16_t kNonce = 0x0015;
constexpr std::uint16_t kXorRelayedAddress = 0x0016;
constexpr std::uint16_t kRequestedTransport = 0x0019;

constexpr std::size_t kIntegrityBytes = 20;  // HMAC-SHA1
constexpr std::uint8_t kUdp = 17;            // REQUESTED-TRANSPORT's protocol number

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v >> 16));
  put16(out, static_cast<std::uint16_t>(v));
}
std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// The length field holds the size before padding, so a 5-byte value writes 5 and takes 4 + 5 + 3 =
// 12 bytes. Padding goes by the whole buffer's size, which works because buffers start empty or
// with the 20-byte header, both multiples of four.
void putAttribute(std::vector<std::uint8_t>& out, std::uint16_t type, const void* value, std::size_t size) {
  put16(out, type);
  put16(out, static_cast<std::uint16_t>(size));
  const auto* bytes = static_cast<const std::uint8_t*>(value);
  out.insert(out.end(), bytes, bytes + size);
  while (out.size() % 4 != 0) out.push_back(0);
}
void putString(std::vector<std::uint8_t>& out, std::uint16_t type, const std::string& s) {
  putAttribute(out, type, s.data(), s.size());
}

/// XOR-PEER-ADDRESS and its kin: port and address XORed with the cookie (IPv4 only).
void putXorAddress(std::vector<std::uint8_t>& out, std::uint16_t type, const sockaddr_in& a) {
  std::vector<std::uint8_t> value{0, 0x01};  // reserved, family IPv4
  put16(value, static_cast<std::uint16_t>(ntohs(a.sin_port) ^ (kCookie >> 16)));
  put32(value, ntohl(a.sin_addr.s_addr) ^ kCookie);
  putAttribute(out, type, value.data(), value.size());
}
// XOR is its own inverse, so the same masks restore the address. The size is tested before any
// byte is read, and a value that fails throws through transact to the caller.
sockaddr_in readXorAddress(const std::uint8_t* value, std::size_t size) {
  if (size < 8 || value[1] != 0x01) throw std::runtime_error("TURN: relayed address is not IPv4");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(read16(value + 2) ^ (kCookie >> 16)));
  const std::uint32_t address = static_cast<std::uint32_t>(read16(value + 4)) << 16 | read16(value + 6);
  a.sin_addr.s_addr = htonl(address ^ kCookie);
  return a;
}

const char* methodName(std::uint16_t method) {
  return method == kAllocate ? "Allocate" : method == kCreatePermission ? "CreatePermission" : "ChannelBind";
}

// The buffer starts at the largest digest size and is cut to the 16 bytes MD5 yields, since the
// whole vector serves as the HMAC key.
std::vector<std::uint8_t> md5(const std::string& text) {
  std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
  unsigned length = 0;
  EVP_Digest(text.data(), text.size(), out.data(), &length, EVP_md5(), nullptr);
  out.resize(length);
  return out;
}

}  // namespace

/// One answer to a request: its class and the attributes the client reads.
struct TurnClient::Reply {
  bool success = false;
  int errorCode = 0;
  std::string realm, nonce;
  std::optional<sockaddr_in> relayed;
};

TurnClient::TurnClient(const sockaddr_in& server, TurnCredential credential)
    : credential_(std::move(credential)), scratch_(2048) {
  socket_ = socket(AF_INET, SOCK_DGRAM, 0);
  // Connecting a UDP socket fixes its peer: send needs no address, and the kernel passes on only
  // datagrams from the server.
  if (socket_ < 0 || connect(socket_, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
    throw std::runtime_error(std::string("TURN: cannot open a socket to the server: ") + std::strerror(errno));
  int big = 4 * 1024 * 1024;
  setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
}

TurnClient::~TurnClient() {
  if (socket_ >= 0) close(socket_);
}

sockaddr_in TurnClient::allocate(std::chrono::milliseconds timeout) {
  std::vector<std::uint8_t> transport;
  const std::uint8_t udp[4] = {kUdp, 0, 0, 0};
  putAttribute(transport, kRequestedTransport, udp, sizeof udp);
  Reply reply = authenticatedTransact(kAllocate, transport, timeout);
  if (!reply.relayed) throw std::runtime_error("TURN: Allocate answer without XOR-RELAYED-ADDRESS");
  return *reply.relayed;
}

void TurnClient::permit(const sockaddr_in& peer) {
  std::vector<std::uint8_t> attributes;
  putXorAddress(attributes, kXorPeerAddress, peer);
  authenticatedTransact(kCreatePermission, attributes, std::chrono::seconds(2));
}

void TurnClient::bindChannel(std::uint16_t channel, const sockaddr_in& peer) {
  std::vector<std::uint8_t> attributes;
  // The channel fills the first two bytes and the rest stay zero: 0x4000 is sent as 40 00 00 00.
  const std::uint8_t number[4] = {static_cast<std::uint8_t>(channel >> 8), static_cast<std::uint8_t>(channel), 0, 0};
  putAttribute(attributes, kChannelNumber, number, sizeof number);
  putXorAddress(attributes, kXorPeerAddress, peer);
  authenticatedTransact(kChannelBind, attributes, std::chrono::seconds(2));
}

// Builds the frame in scratch_, which keeps the 2048 bytes the constructor gave it even when it
// shrinks, so data up to 2044 bytes needs no allocation. False means the datagram was not handed
// over whole; nothing is resent.
bool TurnClient::sendChannelData(std::uint16_t channel, const std::uint8_t* data, std::size_t size) {
  // Over UDP the padding to four bytes may be left out (RFC 5766, 11.5).
  scratch_.resize(4 + size);
  // Channel 0x4001 with 300 bytes of data starts 40 01 01 2C.
  scratch_[0] = static_cast<std::uint8_t>(channel >> 8);
  scratch_[1] = static_cast<std::uint8_t>(channel);
  scratch_[2] = static_cast<std::uint8_t>(size >> 8);
  scratch_[3] = static_cast<std::uint8_t>(size);
  std::memcpy(scratch_.data() + 4, data, size);
  return send(socket_, scratch_.data(), scratch_.size(), 0) == static_cast<ssize_t>(scratch_.size());
}

std::optional<std::size_t> TurnClient::receiveChannelData(std::uint8_t* buffer, std::size_t capacity,
                                                          std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  std::array<std::uint8_t, 2048> datagram;
  for (;;) {
    // Reading before looking at the clock lets a zero timeout still return a datagram that is
    // already queued.
    ssize_t n = recv(socket_, datagram.data(), datagram.size(), MSG_DONTWAIT);
    if (n < 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{socket_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      continue;
    }
    // ChannelData starts with 01 in its top bits; STUN messages with 00.
    if (n < 4 || (datagram[0] & 0xC0) != 0x40) continue;
    const std::size_t size = read16(datagram.data() + 2);
    // A frame whose stated length exceeds the datagram, or that would not fit the caller's buffer,
    // is dropped whole, and the wait goes on towards the same deadline.
    if (size + 4 > static_cast<std::size_t>(n) || size > capacity) continue;
    std::memcpy(buffer, datagram.data() + 4, size);
    return size;
  }
}

// Sends the request once and repeats it up to three times after a challenge, each round with the
// full timeout. The attributes come in without credentials, because transact adds those and the
// signature afresh from the current nonce and key.
TurnClient::Reply TurnClient::authenticatedTransact(std::uint16_t method, const std::vector<std::uint8_t>& attributes,
                                                    std::chrono::milliseconds timeout) {
  Reply reply = transact(method, attributes, timeout);
  // 401: the first request learns the realm and nonce; 438: the nonce went stale.
  for (int tries = 0; !reply.success && (reply.errorCode == 401 || reply.errorCode == 438) && tries < 3; ++tries) {
    // An answer without a realm keeps the known one, while the nonce is replaced each time. The
    // key depends on the realm, so it is derived after both are stored.
    if (!reply.realm.empty()) realm_ = reply.realm;
    nonce_ = reply.nonce;
    key_ = md5(credential_.user + ":" + realm_ + ":" + credential_.password);
    reply = transact(method, attributes, timeout);
  }
  if (!reply.success)
    throw std::runtime_error(std::string("TURN: ") + methodName(method) + " refused with error " +
                             std::to_string(reply.errorCode));
  return reply;
}

TurnClient::Reply TurnClient::transact(std::uint16_t method, const std::vector<std::uint8_t>& attributes,
                                       std::chrono::milliseconds timeout) {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::array<std::uint8_t, 12> transaction;
  for (std::uint8_t& b : transaction) b = static_cast<std::uint8_t>(random());

  std::vector<std::uint8_t> message;
  put16(message, method);
  put16(message, 0);  // length, set below
  put32(message, kCookie);
  message.insert(message.end(), transaction.begin(), transaction.end());
  message.insert(message.end(), attributes.begin(), attributes.end());
  // Until a challenge has supplied a realm there is no key, and the request goes out unsigned.
  if (!key_.empty()) {
    putString(message, kUsername, credential_.user);
    putString(message, kRealm, realm_);
    putString(message, kNonce, nonce_);
    // The length covers the integrity attribute while the HMAC runs over what precedes it.
    const std::size_t covered = message.size() - kHeaderBytes + 4 + kIntegrityBytes;
    message[2] = static_cast<std::uint8_t>(covered >> 8);
    message[3] = static_cast<std::uint8_t>(covered);
    std::uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned macLength = 0;
    HMAC(EVP_sha1(), key_.data(), static_cast<int>(key_.size()), message.data(), message.size(), mac, &macLength);
    putAttribute(message, kMessageIntegrity, mac, macLength);
  }
  // Signed or not, the final length is written here. With 100 bytes before the signature, covered
  // was 100 - 20 + 4 + 20 = 104, and now 124 - 20 = 104 again, so the signed bytes do not change.
  const std::size_t length = message.size() - kHeaderBytes;
  message[2] = static_cast<std::uint8_t>(length >> 8);
  message[3] = static_cast<std::uint8_t>(length);

  // Lost requests are sent again every 200 ms, as a server still starting drops them.
  const auto until = std::chrono::steady_clock::now() + timeout;
  std::array<std::uint8_t, 2048> answer;
  while (std::chrono::steady_clock::now() < until) {
    // Resends are the same bytes with the same transaction id, so a late answer to an earlier send
    // still counts.
    send(socket_, message.data(), message.size(), 0);
    // Capping the wait at the overall deadline keeps the last round from overrunning the timeout.
    const auto resend = std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(resend - std::chrono::steady_clock::now());
      pollfd p{socket_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      ssize_t n = recv(socket_, answer.data(), answer.size(), 0);
      // Drops failed reads (n is -1, hence the signed comparison), ChannelData and answers to
      // earlier requests, then keeps waiting without sending again.
      if (n < static_cast<ssize_t>(kHeaderBytes) ||
          std::memcmp(answer.data() + 8, transaction.data(), transaction.size()) != 0)
        continue;
      const std::uint16_t type = read16(answer.data());
      if (type != (method | kSuccess) && type != (method | kError)) continue;
      Reply reply;
      reply.success = type == (method | kSuccess);
      std::size_t at = kHeaderBytes;
      // Parsing stops at the shorter of the stated length and the bytes received, so neither
      // trailing bytes nor stale buffer contents are read as attributes.
      const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(n), kHeaderBytes + read16(answer.data() + 2));
      while (at + 4 <= end) {
        const std::uint16_t attribute = read16(answer.data() + at);
        const std::size_t size = read16(answer.data() + at + 2);
        const std::uint8_t* value = answer.data() + at + 4;
        if (at + 4 + size > end) break;
        // The hundreds digit and the remainder come in separate bytes: 4 and 38 make 438.
        if (attribute == kErrorCode && size >= 4) reply.errorCode = (value[2] & 0x07) * 100 + value[3];
        if (attribute == kRealm) reply.realm.assign(reinterpret_cast<const char*>(value), size);
        if (attribute == kNonce) reply.nonce.assign(reinterpret_cast<const char*>(value), size);
        if (attribute == kXorRelayedAddress) reply.relayed = readXorAddress(value, size);
        // The step rounds up over the padding: a 5-byte value advances 4 + 8 = 12.
        at += 4 + (size + 3) / 4 * 4;
      }
      return reply;
    }
  }
  throw std::runtime_error(std::string("TURN: no answer from the server to ") + methodName(method));
}

}  // namespace openride::bench
