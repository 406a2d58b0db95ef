/*
 * Computes HMAC-SHA-256 tags through libsodium's init, update and final calls, which accept a key
 * of any length. The constructor initialises the library, so ready() should be checked before the
 * first tag.
 */
#include "platform/sodium/SodiumAuthenticator.h"

#include <sodium.h>

namespace openride::sodium {

// The final call writes this many bytes straight into the tag's array.
static_assert(crypto_auth_hmacsha256_BYTES == std::tuple_size_v<services::MessageTag>);

SodiumAuthenticator::SodiumAuthenticator() : ready_(sodium_init() >= 0) {}

services::MessageTag SodiumAuthenticator::hmacSha256(const std::vector<std::uint8_t>& key,
                                                     const std::vector<std::uint8_t>& message) const {
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, key.data(), key.size());
  crypto_auth_hmacsha256_update(&state, message.data(), message.size());
  services::MessageTag tag{};
  crypto_auth_hmacsha256_final(&state, tag.data());
  return tag;
}

}  // namespace openride::sodium
