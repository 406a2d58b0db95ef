#include "core/net/SecureSession.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace openride::net {

namespace {
std::vector<std::uint8_t> datagram(SecureSession::Kind kind, const std::uint8_t* body, std::size_t size) {
  std::vector<std::uint8_t> d{SecureSession::kMagic, SecureSession::kVersion, kind};
  d.insert(d.end(), body, body + size);
  return d;
}
std::vector<std::uint8_t> keyDatagram(SecureSession::Kind kind, const PublicKey& key) {
  return datagram(kind, key.data(), key.size());
}
/// The body of a Hello without its cookie, and of a Welcome: a key and a byte.
constexpr std::size_t kKeyAndByte = 32 + 1;
/// The host's choice among what both ends offer, fastest first; nullopt when they share none.
std::optional<Aead> choose(std::uint8_t offered) {
  for (Aead aead : {Aead::Aes256Gcm, Aead::XChaCha20Poly1305}) {
    if (offered & aeadBit(aead)) return aead;
  }
  return std::nullopt;
}
}  // namespace

SecureSession::SecureSession(CipherSuite& cipher, Role role)
    : cipher_(&cipher), role_(role), own_(cipher.makeKeyPair()) {}

std::vector<std::uint8_t> SecureSession::hello() const {
  auto d = keyDatagram(kHello, own_.publicKey);
  d.push_back(cipher_->aeadsOffered());
  d.insert(d.end(), cookie_.begin(), cookie_.end());
  return d;
}

std::vector<std::uint8_t> SecureSession::welcome() const {
  auto d = keyDatagram(kWelcome, own_.publicKey);
  d.push_back(static_cast<std::uint8_t>(aead_));
  return d;
}

bool SecureSession::readHello(const std::uint8_t* data, std::size_t size, HelloParts& out) {
  if (size < 3 || data[0] != kMagic || data[1] != kVersion || data[2] != kHello) return false;
  const std::size_t body = size - 3;
  if (body != kKeyAndByte && body != kKeyAndByte + kCookieBytes) return false;
  std::copy(data + 3, data + 35, out.clientKey.begin());
  out.offered = data[35];
  out.cookie = body == kKeyAndByte ? nullptr : data + 3 + kKeyAndByte;
  return true;
}

std::vector<std::uint8_t> SecureSession::cookieDatagram(const std::uint8_t (&cookie)[kCookieBytes]) {
  return datagram(kCookie, cookie, kCookieBytes);
}

Nonce24 SecureSession::nonceFor(std::uint64_t counter) {
  // Each direction has its own key, so the counter alone keeps nonces unique.
  Nonce24 n{};
  for (int i = 0; i < 8; ++i) n[i] = static_cast<std::uint8_t>(counter >> (8 * i));
  return n;
}

SecureSession::Received SecureSession::receive(const std::uint8_t* data, std::size_t size) {
  Received r;
  receive(data, size, r);
  return r;
}

void SecureSession::receive(const std::uint8_t* data, std::size_t size, Received& r) {
  r.outcome = Outcome::Ignored;
  r.plaintext.clear();
  r.reply.clear();
  if (size < 3 || data[0] != kMagic || data[1] != kVersion) {
    r.outcome = Outcome::Malformed;
    return;
  }
  const std::uint8_t kind = data[2];
  if (kind == kHello || kind == kWelcome || kind == kCookie) {
    r = handshake(kind, data + 3, size - 3);
    return;
  }
  if (kind != kSealed || size < kSealedHeader + cipher_->tagBytes()) {
    r.outcome = Outcome::Malformed;
    return;
  }
  if (!established_) return;  // data overtook the Welcome: ENet sends it again
  std::uint64_t counter = 0;
  for (int i = 0; i < 8; ++i) counter |= std::uint64_t(data[3 + i]) << (8 * i);
  if (!replay_.check(counter)) {
    r.outcome = Outcome::Replayed;
    return;
  }
  if (!cipher_->open(aead_, keys_.receive, nonceFor(counter), data, kSealedHeader, data + kSealedHeader,
                     size - kSealedHeader, r.plaintext)) {
    r.outcome = Outcome::Forged;
    return;
  }
  replay_.mark(counter);
  r.outcome = Outcome::Data;
}

SecureSession::Received SecureSession::handshake(std::uint8_t kind, const std::uint8_t* body, std::size_t size) {
  Received r;
  if (role_ == Role::Client && kind == kCookie) {
    if (size != kCookieBytes) {
      r.outcome = Outcome::Malformed;
      return r;
    }
    if (established_) return r;  // late: the keys are agreed already
    // Anyone could send one; a wrong cookie only earns a fresh one from the host.
    cookie_.assign(body, body + size);
    r.outcome = Outcome::Handshake;
    r.reply = hello();
    return r;
  }
  // The host's bridge checked a Hello's cookie before making this session.
  if (size != kKeyAndByte && !(kind == kHello && size == kKeyAndByte + kCookieBytes)) {
    r.outcome = Outcome::Malformed;
    return r;
  }
  PublicKey peer;
  std::copy(body, body + 32, peer.begin());
  const std::uint8_t cipherByte = body[32];
  // Either role takes the agreed keys the same way; an unusable peer key is malformed input.
  const auto adopt = [&](const Result<SessionKeys>& keys, Aead aead) {
    if (!keys) {
      r.outcome = Outcome::Malformed;
      return false;
    }
    keys_ = keys.value();
    peer_ = peer;
    aead_ = aead;
    established_ = true;
    return true;
  };
  if (role_ == Role::Host && kind == kHello) {
    r.outcome = Outcome::Handshake;
    if (established_) {
      // A lost Welcome makes the client say Hello again: answer the same way.
      // A Hello with another key is someone else's; the session stays as agreed.
      if (peer == peer_) r.reply = welcome();
      else r.outcome = Outcome::Ignored;
      return r;
    }
    const std::optional<Aead> aead = choose(static_cast<std::uint8_t>(cipherByte & cipher_->aeadsOffered()));
    if (!aead) {
      r.outcome = Outcome::Malformed;  // a client with no cipher this host has
      return r;
    }
    if (!adopt(cipher_->hostSessionKeys(own_, peer), *aead)) return r;
    r.reply = welcome();
    return r;
  }
  if (role_ == Role::Client && kind == kWelcome) {
    if (established_) return r;  // a repeated Welcome
    // Only a cipher this client offered: anything else is not a host of this protocol.
    const auto aead = static_cast<Aead>(cipherByte);
    const bool known = aead == Aead::XChaCha20Poly1305 || aead == Aead::Aes256Gcm;
    if (!known || !(cipher_->aeadsOffered() & aeadBit(aead))) {
      r.outcome = Outcome::Malformed;
      return r;
    }
    if (!adopt(cipher_->clientSessionKeys(own_, peer), aead)) return r;
    r.outcome = Outcome::Handshake;
    return r;
  }
  r.outcome = Outcome::Malformed;  // a Hello sent to a client, a Welcome or Cookie to a host
  return r;
}

std::vector<std::uint8_t> SecureSession::seal(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  seal(data, size, out);
  return out;
}

void SecureSession::seal(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  const std::uint64_t counter = ++sendCounter_;
  std::uint8_t header[kSealedHeader] = {kMagic, kVersion, kSealed};
  for (int i = 0; i < 8; ++i) header[3 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
  out.assign(header, header + kSealedHeader);
  // The header is authenticated from its own copy: `out` may move as the ciphertext grows it.
  cipher_->seal(aead_, keys_.transmit, nonceFor(counter), header, kSealedHeader, data, size, out);
}

}  // namespace openride::net
