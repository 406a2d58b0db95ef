#pragma once
// The keyed hash the relay binding proves its allocation key with, as an
// interface so that the relay client stays free of any crypto library.
// platform/sodium implements it; the app hands it to the relay client.
#include <array>
#include <cstdint>
#include <vector>

namespace openride::services {

/// An HMAC-SHA-256 tag: what RelayWire's binding carries as its proof.
using MessageTag = std::array<std::uint8_t, 32>;

class MessageAuthenticator {
 public:
  virtual ~MessageAuthenticator() = default;
  /// HMAC-SHA-256 of `message` under `key` (any length).
  virtual MessageTag hmacSha256(const std::vector<std::uint8_t>& key,
                                const std::vector<std::uint8_t>& message) const = 0;
};

}  // namespace openride::services
