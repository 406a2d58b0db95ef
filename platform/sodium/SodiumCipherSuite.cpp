/*
 * Supplies an encrypted session's key exchange, datagram sealing and keyed hashing through
 * libsodium. Each end makes a key pair; one end then calls clientSessionKeys and the other
 * hostSessionKeys, so that what one transmits with, the other receives with. seal and open take
 * key, nonce and cipher on each call and keep no session state. Both consult offered_, which the
 * constructor fills once, to pick the cipher.
 */
#include "platform/sodium/SodiumCipherSuite.h"

#include <sodium.h>

namespace openride::sodium {

static_assert(crypto_kx_PUBLICKEYBYTES == 32 && crypto_kx_SECRETKEYBYTES == 32 && crypto_kx_SESSIONKEYBYTES == 32);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == 32);
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == 24);
// One 24-byte nonce type serves both ciphers. AES-256-GCM reads only the first 12 bytes, so nonces
// used under one key must differ within those.
static_assert(crypto_aead_aes256gcm_KEYBYTES == 32 && crypto_aead_aes256gcm_NPUBBYTES <= 24);
// tagBytes() gives one length for both ciphers, which is right only while their tags are equally
// long.
static_assert(crypto_aead_aes256gcm_ABYTES == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(crypto_generichash_BYTES_MIN <= 16 && crypto_generichash_KEYBYTES_MAX >= 32);

SodiumCipherSuite::SodiumCipherSuite() : ready_(sodium_init() >= 0) {
  offered_ = net::aeadBit(net::Aead::XChaCha20Poly1305);
  // sodium_init detects the processor's features, so the AES query has meaning only after it
  // succeeded. The other cipher needs no special instructions and is offered regardless.
  if (ready_ && crypto_aead_aes256gcm_is_available()) offered_ |= net::aeadBit(net::Aead::Aes256Gcm);
}

std::size_t SodiumCipherSuite::tagBytes() const { return crypto_aead_xchacha20poly1305_ietf_ABYTES; }

net::KeyPair SodiumCipherSuite::makeKeyPair() {
  net::KeyPair k;
  crypto_kx_keypair(k.publicKey.data(), k.secretKey.data());
  return k;
}

namespace {

// crypto_kx's client and server halves take the same arguments; only which key is which differs.
using KeyExchange = int (*)(unsigned char*, unsigned char*, const unsigned char*, const unsigned char*,
                            const unsigned char*);

Result<net::SessionKeys> exchange(KeyExchange kx, const net::KeyPair& own, const net::PublicKey& peer) {
  net::SessionKeys keys;
  // libsodium fills the receive key first and the transmit key second. A nonzero result means it
  // rejected the peer's key, and the keys must not be used.
  if (kx(keys.receive.data(), keys.transmit.data(), own.publicKey.data(), own.secretKey.data(), peer.data()) != 0) {
    return Error{"net", "encryption: the peer's public key is unusable"};
  }
  return keys;
}

}  // namespace

Result<net::SessionKeys> SodiumCipherSuite::clientSessionKeys(const net::KeyPair& client, const net::PublicKey& host) {
  return exchange(crypto_kx_client_session_keys, client, host);
}

Result<net::SessionKeys> SodiumCipherSuite::hostSessionKeys(const net::KeyPair& host, const net::PublicKey& client) {
  return exchange(crypto_kx_server_session_keys, host, client);
}

void SodiumCipherSuite::seal(net::Aead aead, const net::SymmetricKey& key, const net::Nonce24& nonce,
                             const std::uint8_t* ad, std::size_t adSize, const std::uint8_t* plain,
                             std::size_t plainSize, std::vector<std::uint8_t>& out) {
  // The sealed bytes are appended: with 10 bytes already in out and 100 of plaintext, out grows to
  // 126 and sealing starts at 10. The resize may reallocate, so plain and ad must not point into
  // out.
  const std::size_t at = out.size();
  out.resize(at + plainSize + tagBytes());
  unsigned long long written = 0;
  // A session seals only with a cipher both ends offered, so AES-256-GCM is here only where it is available.
  if (aead == net::Aead::Aes256Gcm && (offered_ & net::aeadBit(aead))) {
    crypto_aead_aes256gcm_encrypt(out.data() + at, &written, plain, plainSize, ad, adSize, nullptr, nonce.data(),
                                  key.data());
  } else {
    crypto_aead_xchacha20poly1305_ietf_encrypt(out.data() + at, &written, plain, plainSize, ad, adSize, nullptr,
                                               nonce.data(), key.data());
  }
  out.resize(at + static_cast<std::size_t>(written));
}

Result<Done> SodiumCipherSuite::open(net::Aead aead, const net::SymmetricKey& key, const net::Nonce24& nonce,
                                     const std::uint8_t* ad, std::size_t adSize, const std::uint8_t* cipher,
                                     std::size_t cipherSize, std::vector<std::uint8_t>& plain) {
  plain.clear();
  // Without this check the unsigned subtraction below would wrap to a huge size. A datagram of
  // exactly the tag's length passes and yields an empty plaintext.
  if (cipherSize < tagBytes()) return Result<Done>::failure("net", "encryption: a datagram shorter than its tag");
  plain.resize(cipherSize - tagBytes());
  unsigned long long written = 0;
  // This choice must mirror the one in seal, or the tags would not match.
  const bool aes = aead == net::Aead::Aes256Gcm && (offered_ & net::aeadBit(aead));
  const int failed = aes ? crypto_aead_aes256gcm_decrypt(plain.data(), &written, nullptr, cipher, cipherSize, ad,
                                                         adSize, nonce.data(), key.data())
                         : crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &written, nullptr, cipher,
                                                                      cipherSize, ad, adSize, nonce.data(), key.data());
  if (failed != 0) {
    // On failure the caller gets an empty buffer, not a zero-filled one of the expected length.
    plain.clear();
    return Result<Done>::failure("net", "encryption: the datagram's tag does not match");
  }
  plain.resize(static_cast<std::size_t>(written));
  return Result<Done>::success();
}

net::SymmetricKey SodiumCipherSuite::randomKey() {
  net::SymmetricKey k;
  randombytes_buf(k.data(), k.size());
  return k;
}

net::Mac16 SodiumCipherSuite::keyedHash(const net::SymmetricKey& key, const std::uint8_t* data, std::size_t size) {
  net::Mac16 out;
  // BLAKE2b mixes the output length into its state, so this 16-byte result is not the start of a
  // longer hash of the same data.
  crypto_generichash(out.data(), out.size(), data, size, key.data(), key.size());
  return out;
}

}  // namespace openride::sodium
