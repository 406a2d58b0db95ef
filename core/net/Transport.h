#pragma once
// What the NetManager sends its messages through: connections to peers with
// a reliable ordered channel and an unreliable sequenced one. It sits on the
// object tagged "MultiplayerObj" beside the manager and is configured with a
// direct address or with relay server data. platform/enet implements it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/net/RelayServerData.h"
#include "core/scene/Component.h"
#include "core/time/Result.h"

namespace openride::net {

/// The connection type that encrypts and authenticates every datagram.
inline constexpr const char* kEncryptedConnectionType = "dtls";

struct DirectConnectionData {
  std::string address = "127.0.0.1";  // where a client connects; where a host listens when no listenAddress
  std::uint16_t port = 7777;          // UDP port; a host given 0 takes a free one (boundPort())
  std::string listenAddress;          // host only: a different local address to listen on, empty for `address`
  std::string connectionType;         // "" plain, "dtls" encrypted
};

enum class Channel : std::uint8_t {
  Reliable = 0,    // spawns, values, requests: delivered once, in order
  Unreliable = 1,  // transform state: the newest wins, older ones are dropped
};

using ConnectionId = std::uint32_t;

struct TransportEvent {
  enum class Type { Connected, Disconnected, Data };
  Type type = Type::Data;
  ConnectionId connection = 0;
  Channel channel = Channel::Reliable;
  std::vector<std::uint8_t> data;
  std::string reason;  // Disconnected: why, for the log
};

struct TransportStats {
  std::uint64_t bytesSent = 0;         // UDP payload bytes put on the wire
  std::uint64_t bytesReceived = 0;
  std::uint64_t datagramsSent = 0;
  std::uint64_t datagramsReceived = 0;
  /// Datagrams dropped unread: failing authentication, replayed, or not of the protocol.
  std::uint64_t datagramsRefused = 0;
  /// Messages handed to send() and their bytes, by channel (0 reliable, 1
  /// unreliable): the payload, before the transport frames, seals and acknowledges it.
  std::uint64_t messagesSent[2] = {0, 0};
  std::uint64_t messageBytesSent[2] = {0, 0};
};

class Transport : public Component {
 public:
  /// Direct connection: the local game uses "127.0.0.1", port 27015, no listen address.
  void setConnectionData(const std::string& address, std::uint16_t port, const std::string& listenAddress = "") {
    direct_.address = address;
    direct_.port = port;
    direct_.listenAddress = listenAddress;
    useRelay_ = false;
  }
  void setDirectConnectionData(const DirectConnectionData& data) {
    direct_ = data;
    useRelay_ = false;
  }
  /// Relay connection, from a host's allocation or a client's join allocation.
  void setRelayServerData(const RelayServerData& data) {
    relay_ = data;
    useRelay_ = true;
  }
  const DirectConnectionData& directConnectionData() const { return direct_; }
  const RelayServerData& relayServerData() const { return relay_; }
  bool usesRelay() const { return useRelay_; }
  /// True when the configured connection encrypts every datagram.
  bool encrypted() const {
    return (useRelay_ ? relay_.connectionType : direct_.connectionType) == kEncryptedConnectionType;
  }

  /// Starts listening for clients, or says why it cannot.
  virtual Result<Done> startHost() = 0;
  /// Starts connecting to the host; Connected (or Disconnected) follows from poll().
  virtual Result<Done> startClient() = 0;
  /// Everything that happened since the last poll, oldest first. Never blocks.
  virtual void poll(std::vector<TransportEvent>& out) = 0;
  /// Queues one message; an error for an unknown connection or one the library refused.
  virtual Result<Done> send(ConnectionId connection, Channel channel, const std::uint8_t* data,
                            std::size_t size) = 0;
  /// Puts queued sends on the wire now.
  virtual void flush() = 0;
  /// Drops one connection at once (bad input); no Disconnected event follows for it.
  virtual void disconnect(ConnectionId connection, const std::string& reason) = 0;
  /// Closes every connection, telling the peers, and stops.
  virtual void shutdown() = 0;
  virtual bool running() const = 0;
  /// The UDP port a host listens on (useful when it was asked for port 0).
  virtual std::uint16_t boundPort() const = 0;
  virtual TransportStats stats() const = 0;

 private:
  DirectConnectionData direct_;
  RelayServerData relay_;
  bool useRelay_ = false;
};

}  // namespace openride::net
