#pragma once
// The relay's datagram framing, shared by the relay server and the game's
// relay socket. Every datagram starts with two bytes: the version (1) and the
// kind. Integers are big-endian. An allocation id is its 16 raw bytes.
//
//   kind            direction      body after the two header bytes
//   1 BindRequest   peer -> relay  allocationId[16]
//   2 Challenge     relay -> peer  allocationId[16] nonce[16]
//   3 Bind          peer -> relay  allocationId[16] nonce[16] mac[32]
//                                  mac = HMAC-SHA256(allocation key,
//                                        "openride-relay-bind-v1" | allocationId | nonce)
//   4 Bound         relay -> peer  allocationId[16] connectionId u16
//   5 Refused       relay -> peer  allocationId[16] reason u8 (RefuseReason)
//   6 Data          peer -> relay  target connectionId u16, payload
//                   relay -> peer  source connectionId u16, payload
//   7 Ping          peer -> relay  (nothing): keeps the binding and the allocation alive
//   8 Pong          relay -> peer  (nothing)
//   9 Leave         peer -> relay  (nothing): the host leaving frees the allocation
//  10 PeerJoined    relay -> host  connectionId u16
//  11 PeerLeft      relay -> host  connectionId u16
//  12 Closed        relay -> peer  (nothing): the allocation is gone
//
// The host of an allocation is connection 0; each client allocation gets its
// own number from 1 when it binds. A client sends Data only to 0, the host to
// any of its clients. The relay binds a peer's address only after a Bind whose
// MAC proves it holds the allocation's key, over a nonce the relay made for
// that address, so an allocation cannot be taken over by guessing or by
// replaying someone else's Bind. What Data carries is not the relay's business:
// the game encrypts and authenticates it end to end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace openride::relaywire {

constexpr std::uint8_t kVersion = 1;
constexpr std::string_view kBindLabel = "openride-relay-bind-v1";
constexpr std::size_t kIdBytes = 16;
constexpr std::size_t kNonceBytes = 16;
constexpr std::size_t kMacBytes = 32;
constexpr std::uint16_t kHostConnection = 0;
/// Largest datagram either side sends (bytes): payloads above ~1200 bytes risk fragmentation.
constexpr std::size_t kMaxDatagram = 1500;
constexpr std::size_t kMaxPayload = kMaxDatagram - 4;

enum class Kind : std::uint8_t {
  BindRequest = 1,
  Challenge = 2,
  Bind = 3,
  Bound = 4,
  Refused = 5,
  Data = 6,
  Ping = 7,
  Pong = 8,
  Leave = 9,
  PeerJoined = 10,
  PeerLeft = 11,
  Closed = 12,
};

enum class RefuseReason : std::uint8_t {
  UnknownAllocation = 1,  // no such allocation, or it expired
  BadProof = 2,           // wrong key or stale nonce
  Full = 3,               // the host's allocation has all its connections
};

using AllocationId = std::array<std::uint8_t, kIdBytes>;
using Nonce = std::array<std::uint8_t, kNonceBytes>;
using Mac = std::array<std::uint8_t, kMacBytes>;
using Datagram = std::vector<std::uint8_t>;

/// Reads the 8-4-4-4-12 hex form the HTTP side gives allocation ids in.
inline std::optional<AllocationId> parseAllocationId(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  AllocationId out{};
  std::size_t n = 0;
  int high = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return std::nullopt;
      continue;
    }
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return std::nullopt;
    if (high < 0) {
      high = v;
    } else {
      out[n++] = static_cast<std::uint8_t>(high * 16 + v);
      high = -1;
    }
  }
  return out;
}

/// The 8-4-4-4-12 hex form of an allocation id.
inline std::string formatAllocationId(const AllocationId& id) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(digits[id[i] >> 4]);
    out.push_back(digits[id[i] & 15]);
  }
  return out;
}

/// A datagram's two header bytes, with room for its `bodySize` bytes: growing
/// a two-byte vector is where GCC 12 reports copies past its end that the
/// growth never makes.
inline Datagram header(Kind kind, std::size_t bodySize = 0) {
  Datagram d;
  d.reserve(2 + bodySize);
  d.push_back(kVersion);
  d.push_back(static_cast<std::uint8_t>(kind));
  return d;
}

inline void put16(Datagram& d, std::uint16_t v) {
  d.push_back(static_cast<std::uint8_t>(v >> 8));
  d.push_back(static_cast<std::uint8_t>(v & 0xff));
}

template <std::size_t N>
void putBytes(Datagram& d, const std::array<std::uint8_t, N>& bytes) {
  d.insert(d.end(), bytes.begin(), bytes.end());
}

/// The bytes a Bind's MAC covers.
inline std::vector<std::uint8_t> bindMessage(const AllocationId& id, const Nonce& nonce) {
  std::vector<std::uint8_t> m;
  m.reserve(kBindLabel.size() + id.size() + nonce.size());  // no growth: see header()
  m.insert(m.end(), kBindLabel.begin(), kBindLabel.end());
  m.insert(m.end(), id.begin(), id.end());
  m.insert(m.end(), nonce.begin(), nonce.end());
  return m;
}

/// A received datagram split into its fields; only those of its kind are set.
struct Parsed {
  Kind kind{};
  AllocationId allocationId{};
  Nonce nonce{};
  Mac mac{};
  std::uint16_t connectionId = 0;
  RefuseReason reason{};
  const std::uint8_t* payload = nullptr;
  std::size_t payloadSize = 0;
};

/// Empty for anything malformed: wrong version, unknown kind, wrong length.
inline std::optional<Parsed> parse(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || data[0] != kVersion) return std::nullopt;
  Parsed p;
  p.kind = static_cast<Kind>(data[1]);
  const std::uint8_t* body = data + 2;
  const std::size_t n = size - 2;
  auto copy = [&](auto& out, std::size_t at) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = body[at + i];
  };
  auto read16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>((body[at] << 8) | body[at + 1]);
  };
  switch (p.kind) {
    case Kind::BindRequest:
      if (n != kIdBytes) return std::nullopt;
      copy(p.allocationId, 0);
      return p;
    case Kind::Challenge:
      if (n != kIdBytes + kNonceBytes) return std::nullopt;
      copy(p.allocationId, 0);
      copy(p.nonce, kIdBytes);
      return p;
    case Kind::Bind:
      if (n != kIdBytes + kNonceBytes + kMacBytes) return std::nullopt;
      copy(p.allocationId, 0);
      copy(p.nonce, kIdBytes);
      copy(p.mac, kIdBytes + kNonceBytes);
      return p;
    case Kind::Bound:
      if (n != kIdBytes + 2) return std::nullopt;
      copy(p.allocationId, 0);
      p.connectionId = read16(kIdBytes);
      return p;
    case Kind::Refused:
      if (n != kIdBytes + 1) return std::nullopt;
      copy(p.allocationId, 0);
      p.reason = static_cast<RefuseReason>(body[kIdBytes]);
      return p;
    case Kind::Data:
      if (n < 2 || n - 2 > kMaxPayload) return std::nullopt;
      p.connectionId = read16(0);
      p.payload = body + 2;
      p.payloadSize = n - 2;
      return p;
    case Kind::PeerJoined:
    case Kind::PeerLeft:
      if (n != 2) return std::nullopt;
      p.connectionId = read16(0);
      return p;
    case Kind::Ping:
    case Kind::Pong:
    case Kind::Leave:
    case Kind::Closed:
      if (n != 0) return std::nullopt;
      return p;
  }
  return std::nullopt;
}

inline Datagram bindRequest(const AllocationId& id) {
  Datagram d = header(Kind::BindRequest, kIdBytes);
  putBytes(d, id);
  return d;
}

inline Datagram challenge(const AllocationId& id, const Nonce& nonce) {
  Datagram d = header(Kind::Challenge, kIdBytes + kNonceBytes);
  putBytes(d, id);
  putBytes(d, nonce);
  return d;
}

inline Datagram bind(const AllocationId& id, const Nonce& nonce, const Mac& mac) {
  Datagram d = header(Kind::Bind, kIdBytes + kNonceBytes + kMacBytes);
  putBytes(d, id);
  putBytes(d, nonce);
  putBytes(d, mac);
  return d;
}

inline Datagram bound(const AllocationId& id, std::uint16_t connectionId) {
  Datagram d = header(Kind::Bound, kIdBytes + 2);
  putBytes(d, id);
  put16(d, connectionId);
  return d;
}

inline Datagram refused(const AllocationId& id, RefuseReason reason) {
  Datagram d = header(Kind::Refused, kIdBytes + 1);
  putBytes(d, id);
  d.push_back(static_cast<std::uint8_t>(reason));
  return d;
}

inline Datagram data(std::uint16_t connectionId, const std::uint8_t* payload, std::size_t size) {
  Datagram d = header(Kind::Data, 2 + size);
  put16(d, connectionId);
  d.insert(d.end(), payload, payload + size);
  return d;
}

inline Datagram peerEvent(Kind kind, std::uint16_t connectionId) {
  Datagram d = header(kind, 2);
  put16(d, connectionId);
  return d;
}

}  // namespace openride::relaywire
