#pragma once
// One encrypted connection's datagram layer: a key agreement in two
// datagrams, then every datagram sealed with a fresh counter as nonce and
// checked against a replay window. The relay (or anyone on the path) sees
// only public keys and ciphertext.
//
//   byte 0 magic 0xE5, byte 1 version 1, byte 2 kind, then:
//   1 Hello    client -> host   client public key [32]
//   2 Welcome  host -> client   host public key [32]
//   3 Sealed   both ways        counter u64 little-endian, ciphertext + tag
//                               (the 11 header bytes are the associated data)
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
    Forged,     // failed authentication: the connection must close
    Malformed,  // not this protocol at all: the connection must close
  };
  struct Received {
    Outcome outcome = Outcome::Ignored;
    std::vector<std::uint8_t> plaintext;
    std::vector<std::uint8_t> reply;
  };

  static constexpr std::uint8_t kMagic = 0xE5;
  static constexpr std::uint8_t kVersion = 1;
  static constexpr std::size_t kSealedHeader = 11;

  SecureSession(CipherSuite& cipher, Role role);

  /// Client: the Hello to send until established().
  std::vector<std::uint8_t> hello() const;
  bool established() const { return established_; }
  Received receive(const std::uint8_t* data, std::size_t size);
  /// Seals one datagram; only once established().
  std::vector<std::uint8_t> seal(const std::uint8_t* data, std::size_t size);
  /// Bytes a sealed datagram adds to its plaintext.
  std::size_t overhead() const { return kSealedHeader + cipher_->tagBytes(); }

 private:
  Received handshake(std::uint8_t kind, const std::uint8_t* body, std::size_t size);
  static Nonce24 nonceFor(std::uint64_t counter);

  CipherSuite* cipher_;
  Role role_;
  KeyPair own_;
  PublicKey peer_{};
  SessionKeys keys_{};
  bool established_ = false;
  std::uint64_t sendCounter_ = 0;
  ReplayWindow replay_;
};

}  // namespace openride::net
