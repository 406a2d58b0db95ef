#pragma once
// The encrypted connection type's cryptography on libsodium: X25519 key
// exchange (crypto_kx), XChaCha20-Poly1305 or (where the processor has AES
// instructions) AES-256-GCM authenticated encryption, and keyed BLAKE2b
// (crypto_generichash) for the Hello cookies.
#include "core/net/CipherSuite.h"

namespace openride::sodium {

class SodiumCipherSuite : public net::CipherSuite {
 public:
  /// Initialises libsodium; a failure there (no entropy source) is fatal to
  /// encrypted sessions and reported by ready().
  SodiumCipherSuite();
  bool ready() const { return ready_; }

  std::size_t tagBytes() const override;
  std::uint8_t aeadsOffered() const override { return offered_; }
  net::KeyPair makeKeyPair() override;
  Result<net::SessionKeys> clientSessionKeys(const net::KeyPair& client, const net::PublicKey& host) override;
  Result<net::SessionKeys> hostSessionKeys(const net::KeyPair& host, const net::PublicKey& client) override;
  void seal(net::Aead aead, const net::SymmetricKey& key, const net::Nonce24& nonce, const std::uint8_t* ad,
            std::size_t adSize, const std::uint8_t* plain, std::size_t plainSize,
            std::vector<std::uint8_t>& out) override;
  Result<Done> open(net::Aead aead, const net::SymmetricKey& key, const net::Nonce24& nonce, const std::uint8_t* ad,
                    std::size_t adSize, const std::uint8_t* cipher, std::size_t cipherSize,
                    std::vector<std::uint8_t>& plain) override;
  net::SymmetricKey randomKey() override;
  net::Mac16 keyedHash(const net::SymmetricKey& key, const std::uint8_t* data, std::size_t size) override;

 private:
  bool ready_ = false;
  std::uint8_t offered_ = 0;
};

}  // namespace openride::sodium
