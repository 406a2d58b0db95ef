#pragma once
// The operator's knobs and the limits every request is held to.
#include <cstddef>
#include <cstdint>

namespace openride::services {

struct ServiceSettings {
  /// A lobby whose host has not sent a heartbeat for this long is removed (seconds).
  double lobbyTimeoutSeconds = 30.0;
  /// A relay allocation whose host has sent no datagram for this long is freed (seconds).
  double relayTimeoutSeconds = 30.0;
  /// Largest request body accepted (bytes).
  std::size_t maxBodyBytes = 64 * 1024;
  /// Longest lobby name (bytes of UTF-8).
  std::size_t maxNameBytes = 64;
  /// Largest player limit of a lobby (players, host included).
  int maxPlayersLimit = 100;
  /// Most data entries one lobby carries.
  std::size_t maxDataEntries = 20;
  /// Longest data key (bytes).
  std::size_t maxDataKeyBytes = 64;
  /// Longest data value (bytes).
  std::size_t maxDataValueBytes = 2048;
  /// Largest page a query may ask for (lobbies).
  int maxQueryCount = 100;
  /// Most filters or order entries one query may carry.
  std::size_t maxQueryTerms = 10;
  /// Largest relay allocation (client connections besides the host).
  int maxConnectionsLimit = 100;
  /// Length of a relay join code (characters of a 32-symbol alphabet, 5 bits each).
  std::size_t joinCodeLength = 8;
  /// Failed join-code attempts one player may make per window.
  int joinFailuresPerPlayer = 10;
  /// Failed join-code attempts one network address may make per window.
  int joinFailuresPerAddress = 30;
  /// The window of the two limits above (seconds).
  double joinFailureWindowSeconds = 60.0;
};

}  // namespace openride::services
