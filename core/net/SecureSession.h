#pragma once
// One encrypted connection's datagram layer: a key agreement, then every
// datagram sealed with a fresh counter as nonce and checked against a replay
// window. The relay (or anyone on the path) sees only public keys, cookies
// and ciphertext.
//
// The host keeps nothing for a Hello until its sender has shown it receives
// at its address: the first Hello is answered with a cookie (see
// HelloCookies), and only a Hello that carries it back makes the host agree
// keys. A datagram that fails any check is dropped by the caller and counted;
// none closes a connection, since anyone can send one from a client's address.
//
//   byte 0 magic 0xE5, byte 1 version 3, byte 2 kind, then:
//   1 Hello    client -> host   client public key [32], ciphers offered u8 (aeadBit() of each),
//                               then the host's cookie [20] once given one
//   4 Cookie   host -> client   cookie [20]: issue time u32 little-endian (the host's own seconds),
//                               keyed hash [16] of the peer's address, that time and the client key
//   2 Welcome  host -> client   host public key [32], the cipher chosen u8 (an Aead)
//   3 Sealed   both ways        counter u64 little-endian, ciphertext + tag
//                               (the 11 header bytes are the associated data)
//
// The host chooses the fastest cipher that both ends offer. Version 1 had no
// cookie (a Hello without one opened a route at once), version 2 always
// sealed with XChaCha20-Poly1305; their datagrams are refused as not of the protocol.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/net/CipherSuite.h"
#include "core/net/ReplayWindow.h"

namespace openride::net {

class SecureSession {
 public:
  enum class Role { Client, Host };
  enum class Outcome {
    Data,       // plaintext holds an authenticated datagram
    Handshake,  // a key agreement datagram; send `reply` if it is not empty
    Ignored,    // harmless noise: a repeated Welcome, data before the keys
    Replayed,   // authentic but already seen or too old: dropped
    Forged,     // failed authentication: dropped, the connection goes on
    Malformed,  // not this protocol at all: dropped, the connection goes on
  };
  struct Received {
    Outcome outcome = Outcome::Ignored;
    std::vector<std::uint8_t> plaintext;
    std::vector<std::uint8_t> reply;
  };

  static constexpr std::uint8_t kMagic = 0xE5;
  static constexpr std::uint8_t kVersion = 3;
  static constexpr std::size_t kSealedHeader = 11;
  static constexpr std::size_t kCookieBytes = 20;
  enum Kind : std::uint8_t { kHello = 1, kWelcome = 2, kSealed = 3, kCookie = 4 };

  /// A Hello's parts, read before any session exists.
  struct HelloParts {
    PublicKey clientKey{};
    std::uint8_t offered = 0;              // aeadBit() of each cipher the client can seal with
    const std::uint8_t* cookie = nullptr;  // null when it carries none
  };
  /// The parts of `data` when it is a well-formed Hello.
  static bool readHello(const std::uint8_t* data, std::size_t size, HelloParts& out);
  static std::vector<std::uint8_t> cookieDatagram(const std::uint8_t (&cookie)[kCookieBytes]);

  SecureSession(CipherSuite& cipher, Role role);

  /// Client: the Hello to send until established(), with the host's cookie once it gave one.
  std::vector<std::uint8_t> hello() const;
  bool established() const { return established_; }
  Received receive(const std::uint8_t* data, std::size_t size);
  /// The same into `into`, whose buffers are reused: what a link that opens every datagram calls.
  void receive(const std::uint8_t* data, std::size_t size, Received& into);
  /// Seals one datagram; only once established().
  std::vector<std::uint8_t> seal(const std::uint8_t* data, std::size_t size);
  /// The same into `out` (its old bytes replaced, its room kept).
  void seal(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);
  /// Bytes a sealed datagram adds to its plaintext.
  std::size_t overhead() const { return kSealedHeader + cipher_->tagBytes(); }
  /// The cipher agreed; meaningful once established().
  Aead aead() const { return aead_; }

 private:
  Received handshake(std::uint8_t kind, const std::uint8_t* body, std::size_t size);
  static Nonce24 nonceFor(std::uint64_t counter);
  std::vector<std::uint8_t> welcome() const;

  CipherSuite* cipher_;
  Role role_;
  KeyPair own_;
  PublicKey peer_{};
  SessionKeys keys_{};
  Aead aead_ = Aead::XChaCha20Poly1305;
  bool established_ = false;
  std::vector<std::uint8_t> cookie_;  // client: the host's latest
  std::uint64_t sendCounter_ = 0;
  ReplayWindow replay_;
};

}  // namespace openride::net
