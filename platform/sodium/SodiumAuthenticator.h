#pragma once
// The relay binding's keyed hash on libsodium (crypto_auth_hmacsha256).
#include "core/services/MessageAuthenticator.h"

namespace openride::sodium {

class SodiumAuthenticator : public services::MessageAuthenticator {
 public:
  /// Initialises libsodium; ready() is false when that failed (no entropy source).
  SodiumAuthenticator();
  bool ready() const { return ready_; }

  services::MessageTag hmacSha256(const std::vector<std::uint8_t>& key,
                                  const std::vector<std::uint8_t>& message) const override;

 private:
  bool ready_ = false;
};

}  // namespace openride::sodium
