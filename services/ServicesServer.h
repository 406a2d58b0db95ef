#pragma once
// One running instance of the cloud services: store, HTTP API, relay and the
// lobby sweeper. The command-line server runs one; the game embeds one on
// loopback when no services address is configured.
#include <cstdint>
#include <memory>
#include <string>

#include "services/ServiceSettings.h"

namespace openride::services {

struct ServerOptions {
  /// Address and port of the HTTP API (port 0 picks a free one).
  std::string httpHost = "127.0.0.1";
  std::uint16_t httpPort = 7350;
  /// Address and port of the relay's UDP socket (IPv4; port 0 picks a free one).
  std::string relayHost = "127.0.0.1";
  std::uint16_t relayPort = 7351;
  /// The relay host players are told to send to; the relay's own address when empty.
  std::string relayPublicHost;
  /// SQLite database file; ":memory:" keeps everything in the process.
  std::string databasePath = ":memory:";
  /// A postgresql:// address: the fleet's shared store instead of SQLite.
  std::string postgresLocation;
  /// The PostgreSQL password, never part of the address. Wiped once connected.
  std::string databasePassword;
  /// A redis:// address: the fleet's shared limits, relay registry and sweep turns.
  std::string cacheLocation;
  /// The Redis password, if it has one. Wiped once connected.
  std::string cachePassword;
  /// Which halves this instance runs: the HTTP API, the relay, or both.
  bool serveHttp = true;
  bool serveRelay = true;
  /// HTTP event-loop threads; requests run on them, so a few cover many connections.
  int httpThreads = 8;
  /// Relay sockets sharing its port, one thread each; 0: one per core (the
  /// command line's default; a game's own server keeps to one).
  int relayThreads = 1;
  /// One log line per HTTP request (off for benchmarks, where the log would be the cost).
  bool logRequests = true;
  /// Turns on the operator's console; empty leaves it off. Hashed at start and wiped.
  std::string operatorKey;
  /// The house adverts' folder (creatives.json and its pictures); empty serves none.
  std::string advertsFolder;
  ServiceSettings settings;
};

class ServicesServer {
 public:
  explicit ServicesServer(ServerOptions options);
  ~ServicesServer();
  ServicesServer(const ServicesServer&) = delete;
  ServicesServer& operator=(const ServicesServer&) = delete;

  /// Opens the store and binds the ports it serves; throws std::runtime_error with the reason.
  void start();
  /// Stops serving and waits for the threads; safe to call twice.
  void stop();

  std::uint16_t httpPort() const;
  std::uint16_t relayPort() const;

 private:
  struct Running;
  ServerOptions options_;
  std::unique_ptr<Running> running_;
};

}  // namespace openride::services
