#pragma once
// The cryptography the encrypted connection type needs, as an interface so
// that this layer stays free of any crypto library: a key exchange giving
// each side a receive and a transmit key, authenticated encryption (one of
// the ciphers below, the one both ends of a connection have), and a keyed
// hash for the host's stateless Hello cookies. platform/sodium implements it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/time/Result.h"

namespace openride::net {

using PublicKey = std::array<std::uint8_t, 32>;
using SecretKey = std::array<std::uint8_t, 32>;
using SymmetricKey = std::array<std::uint8_t, 32>;
using Nonce24 = std::array<std::uint8_t, 24>;
using Mac16 = std::array<std::uint8_t, 16>;

struct KeyPair {
  PublicKey publicKey{};
  SecretKey secretKey{};
};

struct SessionKeys {
  SymmetricKey receive{};
  SymmetricKey transmit{};
};

/// The authenticated ciphers a connection may seal with, by their number on the wire.
enum class Aead : std::uint8_t {
  XChaCha20Poly1305 = 1,  // every machine has it
  Aes256Gcm = 2,          // processors with AES instructions: well over twice as fast
};
/// An offer's bit for `aead`.
constexpr std::uint8_t aeadBit(Aead aead) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(aead)); }

class CipherSuite {
 public:
  virtual ~CipherSuite() = default;
  /// Bytes seal() adds to the plaintext, whichever cipher seals.
  virtual std::size_t tagBytes() const = 0;
  /// aeadBit() of every cipher this machine can seal with.
  virtual std::uint8_t aeadsOffered() const = 0;
  virtual KeyPair makeKeyPair() = 0;
  /// The keys this side receives and transmits with; an error when the peer's
  /// public key is unusable (a low-order point).
  virtual Result<SessionKeys> clientSessionKeys(const KeyPair& client, const PublicKey& host) = 0;
  virtual Result<SessionKeys> hostSessionKeys(const KeyPair& host, const PublicKey& client) = 0;
  /// Appends ciphertext and tag to `out`; `ad` is authenticated, not encrypted.
  /// A cipher with shorter nonces takes the nonce's first bytes.
  virtual void seal(Aead aead, const SymmetricKey& key, const Nonce24& nonce, const std::uint8_t* ad,
                    std::size_t adSize, const std::uint8_t* plain, std::size_t plainSize,
                    std::vector<std::uint8_t>& out) = 0;
  /// The plaintext into `plain` (its old bytes replaced, its room kept); an
  /// error when the tag does not match (forged, or not for this key).
  virtual Result<Done> open(Aead aead, const SymmetricKey& key, const Nonce24& nonce, const std::uint8_t* ad,
                            std::size_t adSize, const std::uint8_t* cipher, std::size_t cipherSize,
                            std::vector<std::uint8_t>& plain) = 0;
  /// A fresh random key, for keys that never leave this process.
  virtual SymmetricKey randomKey() = 0;
  /// A keyed hash of `data`: without the key one can neither make nor check it.
  virtual Mac16 keyedHash(const SymmetricKey& key, const std::uint8_t* data, std::size_t size) = 0;
};

}  // namespace openride::net
