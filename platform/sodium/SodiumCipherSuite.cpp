#include "platform/sodium/SodiumCipherSuite.h"

#include <sodium.h>

namespace openride::sodium {

static_assert(crypto_kx_PUBLICKEYBYTES == 32 && crypto_kx_SECRETKEYBYTES == 32 && crypto_kx_SESSIONKEYBYTES == 32);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == 32);
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == 24);

SodiumCipherSuite::SodiumCipherSuite() : ready_(sodium_init() >= 0) {}

std::size_t SodiumCipherSuite::tagBytes() const { return crypto_aead_xchacha20poly1305_ietf_ABYTES; }

net::KeyPair SodiumCipherSuite::makeKeyPair() {
  net::KeyPair k;
  crypto_kx_keypair(k.publicKey.data(), k.secretKey.data());
  return k;
}

namespace {

Error unusablePeerKey() { return Error{"net", "encryption: the peer's public key is unusable"}; }

}  // namespace

Result<net::SessionKeys> SodiumCipherSuite::clientSessionKeys(const net::KeyPair& client, const net::PublicKey& host) {
  net::SessionKeys keys;
  if (crypto_kx_client_session_keys(keys.receive.data(), keys.transmit.data(), client.publicKey.data(),
                                    client.secretKey.data(), host.data()) != 0) {
    return unusablePeerKey();
  }
  return keys;
}

Result<net::SessionKeys> SodiumCipherSuite::hostSessionKeys(const net::KeyPair& host, const net::PublicKey& client) {
  net::SessionKeys keys;
  if (crypto_kx_server_session_keys(keys.receive.data(), keys.transmit.data(), host.publicKey.data(),
                                    host.secretKey.data(), client.data()) != 0) {
    return unusablePeerKey();
  }
  return keys;
}

void SodiumCipherSuite::seal(const net::SymmetricKey& key, const net::Nonce24& nonce, const std::uint8_t* ad,
                             std::size_t adSize, const std::uint8_t* plain, std::size_t plainSize,
                             std::vector<std::uint8_t>& out) {
  const std::size_t at = out.size();
  out.resize(at + plainSize + tagBytes());
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(out.data() + at, &written, plain, plainSize, ad, adSize, nullptr,
                                             nonce.data(), key.data());
  out.resize(at + static_cast<std::size_t>(written));
}

Result<std::vector<std::uint8_t>> SodiumCipherSuite::open(const net::SymmetricKey& key, const net::Nonce24& nonce,
                                                          const std::uint8_t* ad, std::size_t adSize,
                                                          const std::uint8_t* cipher, std::size_t cipherSize) {
  if (cipherSize < tagBytes()) {
    return Result<std::vector<std::uint8_t>>::failure("net", "encryption: a datagram shorter than its tag");
  }
  std::vector<std::uint8_t> plain(cipherSize - tagBytes());
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &written, nullptr, cipher, cipherSize, ad, adSize,
                                                 nonce.data(), key.data()) != 0) {
    return Result<std::vector<std::uint8_t>>::failure("net", "encryption: the datagram's tag does not match");
  }
  plain.resize(static_cast<std::size_t>(written));
  return plain;
}

}  // namespace openride::sodium
