#pragma once
// A UDP socket that talks to its peers through the relay (framing in
// core/services/RelayWire.h). The host of an allocation is connection 0 and
// reaches each client by its connection id; a client reaches only the host.
//
//   RelayDatagramClient socket(authenticator);   // platform/sodium's, from the app
//   if (Result<Done> c = socket.connect(connectionData, std::chrono::seconds(5)); !c) log(c.error().message);
//   socket.send(relaywire::kHostConnection, bytes, size);         // client -> host
//   while (auto event = socket.receive(std::chrono::milliseconds(0))) { ... }
//   socket.keepAlive();   // every few seconds while idle, or the relay frees the binding
//   socket.leave();       // the host leaving frees the allocation for everyone
//
// Not thread-safe: one owner (the network layer's service thread) uses it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/services/MessageAuthenticator.h"
#include "core/services/RelayConnectionData.h"
#include "core/services/RelayWire.h"
#include "core/time/Result.h"

namespace openride::relay {

struct RelayEvent {
  enum class Type { Data, PeerJoined, PeerLeft, Closed, Pong };
  Type type = Type::Data;
  /// Data: the sender; PeerJoined/PeerLeft: the client concerned.
  std::uint16_t connectionId = 0;
  std::vector<std::uint8_t> payload;
};

class RelayDatagramClient {
 public:
  /// `authenticator` proves the allocation key at binding; it must outlive the client.
  explicit RelayDatagramClient(const services::MessageAuthenticator& authenticator)
      : authenticator_(authenticator) {}
  ~RelayDatagramClient();
  RelayDatagramClient(const RelayDatagramClient&) = delete;
  RelayDatagramClient& operator=(const RelayDatagramClient&) = delete;

  /// Opens the socket and binds this allocation at the relay, retrying lost
  /// datagrams until `timeout`. The relay's refusal, or the silence, when it fails.
  Result<Done> connect(const services::RelayConnectionData& server, std::chrono::milliseconds timeout);
  bool connected() const { return connected_; }
  /// 0 for the host; the relay's number for a client.
  std::uint16_t connectionId() const { return connectionId_; }

  /// Sends one datagram of at most relaywire::kMaxPayload bytes to `target`.
  Result<Done> send(std::uint16_t target, const std::uint8_t* data, std::size_t size);
  /// The next datagram or relay event, waiting at most `timeout` (0 polls).
  std::optional<RelayEvent> receive(std::chrono::milliseconds timeout);
  void keepAlive();
  void leave();

  /// The socket, for a poll() beside other sockets; -1 before connect().
  int nativeHandle() const { return socket_; }

 private:
  Result<Done> refuse(const std::string& message);
  bool sendRaw(const relaywire::Datagram& datagram);
  std::optional<relaywire::Parsed> awaitReply(std::chrono::steady_clock::time_point until,
                                              std::vector<std::uint8_t>& buffer);

  int socket_ = -1;
  bool connected_ = false;
  std::uint16_t connectionId_ = 0;
  relaywire::AllocationId allocationId_{};
  const services::MessageAuthenticator& authenticator_;
};

}  // namespace openride::relay
