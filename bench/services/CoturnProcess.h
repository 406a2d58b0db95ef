#pragma once
// coturn's `turnserver` on loopback for a benchmark beside our relay: no
// daemon and no configuration file, everything it writes in a temp folder,
// one static long-term user, relay endpoints on 127.0.0.1 and loopback peers
// allowed (the benchmark's receivers are loopback sockets).
#include <netinet/in.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "bench/services/TurnClient.h"
#include "tests/support/TempFolder.h"

namespace openride::bench {

class CoturnProcess {
 public:
  /// The turnserver program on PATH, or nothing when coturn is not installed.
  static std::optional<std::string> find();

  /// Starts `program` with `relayThreads` relay threads. Throws std::runtime_error
  /// when it exits at once; whether it answers shows at the first allocation.
  CoturnProcess(const std::string& program, int relayThreads);
  ~CoturnProcess();
  CoturnProcess(const CoturnProcess&) = delete;
  CoturnProcess& operator=(const CoturnProcess&) = delete;

  const sockaddr_in& address() const { return address_; }
  TurnCredential credential() const { return {"openride-bench", "relay-comparison"}; }
  pid_t pid() const { return pid_; }
  /// What turnserver logged so far, for an error message.
  std::string log() const;

 private:
  test::TempFolder folder_{"coturn"};
  sockaddr_in address_{};
  pid_t pid_ = -1;
};

}  // namespace openride::bench
