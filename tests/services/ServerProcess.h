#pragma once
// Runs the real openride-services binary on free loopback ports for a test,
// and stops it with SIGTERM at the end (expecting a clean exit).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace openride::services::testing {

class ServerProcess {
 public:
  /// Starts the server with --http/--relay on port 0 plus `extraArgs`, and waits
  /// for its "listening" line. Check started() after construction.
  explicit ServerProcess(std::vector<std::string> extraArgs = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool started() const { return httpPort_ != 0; }
  pid_t pid() const { return pid_; }
  std::uint16_t httpPort() const { return httpPort_; }
  std::uint16_t relayPort() const { return relayPort_; }
  /// Sends `signal` and waits; the exit code, or -1 when it did not exit normally in time.
  int stop(int signal);
  /// What the server wrote to stderr so far (its log).
  std::string log() const;

 private:
  pid_t pid_ = -1;
  std::uint16_t httpPort_ = 0;
  std::uint16_t relayPort_ = 0;
  test::TempFolder logFolder_{"services-log"};
  std::string logPath_ = logFolder_ / "server.log";
};

/// Runs the binary with `args` to the end; returns its exit code and its stdout+stderr.
int runServerToEnd(const std::vector<std::string>& args, std::string& output);

}  // namespace openride::services::testing
