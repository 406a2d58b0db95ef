#pragma once
// Random identifiers, bearer tokens and the keyed hashes the server relies on.
// Everything secret comes from libsodium's generator; nothing here is seeded
// by hand, so two servers never hand out the same token or key.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace openride::services {

using Bytes = std::vector<std::uint8_t>;

/// Must run once before any other call (idempotent); false when libsodium cannot start.
bool initialiseSecrets();

Bytes randomBytes(std::size_t count);
/// A lower-case hex identifier of `byteCount` random bytes.
std::string randomHexId(std::size_t byteCount);
/// A 128-bit identifier in the 8-4-4-4-12 hex form (version 4 layout).
std::string randomUuid();
/// Parses the 8-4-4-4-12 hex form into 16 bytes.
std::optional<std::array<std::uint8_t, 16>> parseUuid(std::string_view text);
std::string formatUuid(const std::array<std::uint8_t, 16>& bytes);

/// `count` characters from an alphabet without look-alikes (no 0/O, 1/I), 5 bits each.
std::string randomJoinCode(std::size_t count);

std::string toBase64(const Bytes& bytes);
std::optional<Bytes> fromBase64(std::string_view text);
std::string toHex(const Bytes& bytes);

/// The stored form of a bearer token: a 32-byte BLAKE2b hash. Tokens carry 256
/// random bits, so a plain hash cannot be reversed by guessing.
Bytes hashToken(std::string_view token);

/// HMAC-SHA256 of `message` under `key` (any key length).
std::array<std::uint8_t, 32> hmacSha256(const Bytes& key, const Bytes& message);

/// Overwrites and empties `secret`, so the text does not linger in freed memory.
void forgetSecret(std::string& secret);

/// Compares in constant time, so a mismatch position is not visible in timing.
bool equalSecrets(const std::uint8_t* a, const std::uint8_t* b, std::size_t length);

}  // namespace openride::services
