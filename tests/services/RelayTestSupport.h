#pragma once
// Turning the relay's HTTP replies into what the datagram socket needs.
#include <sodium.h>

#include <chrono>
#include <optional>

#include "core/services/RelayConnectionData.h"
#include "platform/relay/RelayDatagramClient.h"
#include "platform/sodium/SodiumAuthenticator.h"
#include "tests/services/ServicesClient.h"

namespace openride::services::testing {

/// The binding proof the game's relay sockets use, shared by every test socket.
inline const MessageAuthenticator& relayAuthenticator() {
  static const sodium::SodiumAuthenticator authenticator;
  return authenticator;
}

inline RelayConnectionData connectionData(const nlohmann::json& allocation, bool isHost) {
  RelayConnectionData data;
  data.host = allocation.at("relay").at("host");
  data.port = allocation.at("relay").at("port");
  data.allocationId = allocation.at("allocationId");
  const std::string key = allocation.at("key");
  data.key.resize(key.size());
  std::size_t length = 0;
  sodium_base642bin(data.key.data(), data.key.size(), key.data(), key.size(), nullptr, &length,
                    nullptr, sodium_base64_VARIANT_ORIGINAL);
  data.key.resize(length);
  data.isHost = isHost;
  return data;
}

/// The next event of `type`, skipping others, within a generous deadline.
inline std::optional<relay::RelayEvent> awaitEvent(relay::RelayDatagramClient& socket,
                                                   relay::RelayEvent::Type type,
                                                   std::chrono::milliseconds timeout =
                                                       std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    auto event = socket.receive(std::chrono::milliseconds(100));
    if (event && event->type == type) return event;
  }
  return std::nullopt;
}

}  // namespace openride::services::testing
