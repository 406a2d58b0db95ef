#pragma once
// The host's stateless answer to a Hello, as a datagram server must give
// before it spends anything on a peer: a cookie, a keyed hash of the peer's
// address, the time and the client's key, under a key drawn fresh by this
// process. Only a Hello that brings a valid, fresh cookie back proves its
// sender receives at that address, and only such a Hello may open a route.
// Nothing is stored per peer, so a flood of Hellos from forged addresses
// costs one hash each and holds nothing. The cookie's layout is in
// SecureSession.h.
#include <cstdint>

#include "core/net/CipherSuite.h"
#include "core/net/SecureSession.h"

namespace openride::net {

class HelloCookies {
 public:
  /// Seconds a cookie stays good after it is issued.
  static constexpr std::uint32_t kLifetimeSeconds = 5;
  using Cookie = std::uint8_t[SecureSession::kCookieBytes];

  explicit HelloCookies(CipherSuite& cipher) : cipher_(&cipher), key_(cipher.randomKey()) {}

  /// `now` is any count of seconds that only moves forward (the bridge's own clock).
  void issue(std::uint64_t peer, const PublicKey& clientKey, std::uint32_t now, Cookie& out) const;
  bool valid(std::uint64_t peer, const PublicKey& clientKey, const std::uint8_t* cookie, std::uint32_t now) const;

  enum class Verdict {
    NotAHello,  // noise from a stranger: drop it
    Answered,   // a Hello without a valid cookie: send `reply`, keep nothing
    Admitted,   // a Hello with a valid, fresh cookie: its sender may have a route
  };
  struct Screened {
    Verdict verdict = Verdict::NotAHello;
    std::vector<std::uint8_t> reply;
  };
  /// What to do with a datagram from a peer that has no route.
  Screened screen(std::uint64_t peer, const std::uint8_t* data, std::size_t size, std::uint32_t now) const;

 private:
  Mac16 hashOf(std::uint64_t peer, const PublicKey& clientKey, std::uint32_t issued) const;

  CipherSuite* cipher_;
  SymmetricKey key_;
};

}  // namespace openride::net
