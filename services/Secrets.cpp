/*
 * Wraps libsodium for random values, text encodings, hashes and the handling of secrets in memory.
 * Identifiers and join codes are drawn from its generator, and UUID text goes through relaywire in
 * both directions, so ids have one text form here and on the relay's wire.
 */
#include "services/Secrets.h"

#include <sodium.h>

#include "core/services/RelayWire.h"

namespace openride::services {

// sodium_init() gives 0 the first time, 1 when already set up and -1 on failure, so a repeated
// call still succeeds.
bool initialiseSecrets() { return sodium_init() >= 0; }

Bytes randomBytes(std::size_t count) {
  Bytes out(count);
  randombytes_buf(out.data(), out.size());
  return out;
}

std::string toHex(const Bytes& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

std::string randomHexId(std::size_t byteCount) { return toHex(randomBytes(byteCount)); }

std::string formatUuid(const std::array<std::uint8_t, 16>& bytes) { return relaywire::formatAllocationId(bytes); }

std::string randomUuid() {
  Bytes raw = randomBytes(16);
  std::array<std::uint8_t, 16> bytes{};
  std::copy(raw.begin(), raw.end(), bytes.begin());
  // Byte 6 gets version 4 in its high half and byte 8 the variant bits: 0xA7 becomes 0x47, 0xC5
  // becomes 0x85. That leaves 122 random bits.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return formatUuid(bytes);
}

std::optional<std::array<std::uint8_t, 16>> parseUuid(std::string_view text) {
  return relaywire::parseAllocationId(text);
}

std::string randomJoinCode(std::size_t count) {
  static const char alphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";  // 32 symbols
  std::string out;
  // The bound must match the alphabet's length: a larger one could pick the terminating zero or
  // read past it.
  for (std::size_t i = 0; i < count; ++i) out.push_back(alphabet[randombytes_uniform(32)]);
  return out;
}

std::string toBase64(const Bytes& bytes) {
  // The length macro counts the terminating zero: 32 bytes need 44 characters plus one.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

std::optional<Bytes> fromBase64(std::string_view text) {
  Bytes out(text.size());
  std::size_t length = 0;
  const char* end = nullptr;
  // Decoding never gives more bytes than the text has characters, so the buffer is large enough.
  // The test of `end` refuses text with anything left after the valid base64.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

Bytes hashToken(std::string_view token) {
  Bytes out(crypto_generichash_BYTES);
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  return out;
}

std::array<std::uint8_t, 32> hmacSha256(const Bytes& key, const Bytes& message) {
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, key.data(), key.size());
  crypto_auth_hmacsha256_update(&state, message.data(), message.size());
  std::array<std::uint8_t, 32> out{};
  crypto_auth_hmacsha256_final(&state, out.data());
  return out;
}

void forgetSecret(std::string& secret) {
  // Wipe before clear(): afterwards size() is 0 and nothing would be overwritten.
  sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

bool equalSecrets(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
  return sodium_memcmp(a, b, length) == 0;
}

}  // namespace openride::services
