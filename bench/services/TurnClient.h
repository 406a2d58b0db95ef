#pragma once
// The least of a TURN client (RFC 5766 over UDP) the relay comparison needs:
// one allocation with a long-term credential, a permission and a channel for
// one peer, then ChannelData both ways. Written from the RFC's message layout:
//
//   STUN header   type u16, length u16 (of the attributes), cookie 0x2112A442, transaction[12]
//   attribute     type u16, length u16, value padded to 4 bytes
//   ChannelData   channel u16 (0x4000..0x7FFF), length u16, data
//
// Requests after the server's 401 challenge carry USERNAME, REALM, NONCE and a
// MESSAGE-INTEGRITY: HMAC-SHA1 keyed with MD5(user ":" realm ":" password).
//
//   TurnClient turn(serverAddress, {"bench", "secret"});
//   sockaddr_in relayed = turn.allocate(5s);        // throws std::runtime_error on failure
//   turn.permit(peer); turn.bindChannel(0x4000, peer);
//   turn.sendChannelData(0x4000, bytes, size);
//
// It sends no Refresh: a benchmark ends long before the allocation's ten
// minutes and the permission's five run out. Not thread-safe: one owner uses it.
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace openride::bench {

struct TurnCredential {
  std::string user;
  std::string password;
};

class TurnClient {
 public:
  TurnClient(const sockaddr_in& server, TurnCredential credential);
  ~TurnClient();
  TurnClient(const TurnClient&) = delete;
  TurnClient& operator=(const TurnClient&) = delete;

  /// Allocates a UDP relay, retrying lost requests until `timeout` (so a
  /// server still starting is waited for); the relayed address.
  sockaddr_in allocate(std::chrono::milliseconds timeout);
  /// Lets datagrams from `peer` in through the allocation.
  void permit(const sockaddr_in& peer);
  void bindChannel(std::uint16_t channel, const sockaddr_in& peer);

  bool sendChannelData(std::uint16_t channel, const std::uint8_t* data, std::size_t size);
  /// The payload of the next ChannelData, waiting at most `timeout` (0 polls);
  /// other datagrams (refresh answers, stray indications) are skipped.
  std::optional<std::size_t> receiveChannelData(std::uint8_t* buffer, std::size_t capacity,
                                                std::chrono::milliseconds timeout);

  int nativeHandle() const { return socket_; }

 private:
  struct Reply;
  Reply transact(std::uint16_t method, const std::vector<std::uint8_t>& attributes,
                 std::chrono::milliseconds timeout);
  Reply authenticatedTransact(std::uint16_t method, const std::vector<std::uint8_t>& attributes,
                              std::chrono::milliseconds timeout);

  int socket_ = -1;
  TurnCredential credential_;
  std::string realm_;
  std::string nonce_;
  std::vector<std::uint8_t> key_;  // MD5(user:realm:password), once the realm is known
  std::vector<std::uint8_t> scratch_;
};

}  // namespace openride::bench
