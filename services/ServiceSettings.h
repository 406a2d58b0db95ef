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
  /// Largest request body accepted (bytes); lobby data at its limits fits well inside.
  std::size_t maxBodyBytes = 64 * 1024;
  /// Largest request header, request line included (bytes).
  std::size_t maxHeaderBytes = 16 * 1024;
  /// Most header fields one request may carry.
  std::size_t maxHeaderCount = 64;
  /// Time a client has to send a request's header from its first byte, and again its body (seconds).
  double headerTimeoutSeconds = 5.0;
  /// An HTTP connection with no request under way is closed after this long (seconds).
  double idleTimeoutSeconds = 30.0;
  /// Most open HTTP connections from one network address.
  int connectionsPerAddress = 64;
  /// A bearer token is refused this long after its sign-in (seconds; a week).
  double tokenLifetimeSeconds = 7 * 24 * 3600.0;
  /// Anonymous sign-ins one network address may make per rate window.
  int signInsPerAddress = 60;
  /// Lobbies one player may create per rate window.
  int lobbyCreatesPerPlayer = 30;
  /// Lobbies the players of one network address may create per rate window.
  int lobbyCreatesPerAddress = 120;
  /// The window of the three limits above (seconds).
  double rateWindowSeconds = 60.0;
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
  /// The window of the limit above (seconds).
  double joinFailureWindowSeconds = 60.0;
  /// Bind requests the relay answers per second from one IPv4 address (a burst of twice
  /// that is allowed): a whole LAN party binding at once fits, a flood is dropped unread.
  double relayBindsPerSecond = 20.0;
  /// Datagrams per second the relay forwards for one bound peer (a burst of as many again):
  /// far above a game's send rate, so one peer's flood cannot crowd out the others.
  double relayDatagramsPerSecond = 2000.0;
};

}  // namespace openride::services
