#include "platform/sodium/SodiumCipherSuite.h"

#include <sodium.h>

namespace openride::sodium {

static_assert(crypto_kx_PUBLICKEYBYTES == 32 && crypto_kx_SECRETKEYBYTES == 32 && crypto_kx_SESSIONKEYBYTES == 32);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == 32);
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == 24);
static_assert(crypto_generichash_BYTES_MIN <= 16 && crypto_generichash_KEYBYTES_MAX >= 32);

SodiumCipherSuite::SodiumCipherSuite() : ready_(sodium_init() >= 0) {}

std::size_t SodiumCipherSuite::tagBytes() const { return crypto_aead_xchacha20poly1305_ietf_ABYTES; }

net::KeyPair SodiumCipherSuite::makeKeyPair() {
  net::KeyPair k;
  crypto_kx_keypair(k.publicKey.data(), k.secretKey.data());
  return k;
}

bool SodiumCipherSuite::clientSessionKeys(const net::KeyPair& client, const net::PublicKey& host,
                                          net::SessionKeys& out) {
  return crypto_kx_client_session_keys(out.receive.data(), out.transmit.data(), client.publicKey.data(),
                                       client.secretKey.data(), host.data()) == 0;
}

bool SodiumCipherSuite::hostSessionKeys(const net::KeyPair& host, const net::PublicKey& client,
                                        net::SessionKeys& out) {
  return crypto_kx_server_session_keys(out.receive.data(), out.transmit.data(), host.publicKey.data(),
                                       host.secretKey.data(), client.data()) == 0;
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

bool SodiumCipherSuite::open(const net::SymmetricKey& key, const net::Nonce24& nonce, const std::uint8_t* ad,
                             std::size_t adSize, const std::uint8_t* cipher, std::size_t cipherSize,
                             std::vector<std::uint8_t>& out) {
  if (cipherSize < tagBytes()) return false;
  out.resize(cipherSize - tagBytes());
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(out.data(), &written, nullptr, cipher, cipherSize, ad, adSize,
                                                 nonce.data(), key.data()) != 0) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(written));
  return true;
}

net::SymmetricKey SodiumCipherSuite::randomKey() {
  net::SymmetricKey k;
  randombytes_buf(k.data(), k.size());
  return k;
}

net::Mac16 SodiumCipherSuite::keyedHash(const net::SymmetricKey& key, const std::uint8_t* data, std::size_t size) {
  net::Mac16 out;
  crypto_generichash(out.data(), out.size(), data, size, key.data(), key.size());
  return out;
}

}  // namespace openride::sodium
