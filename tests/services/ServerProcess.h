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
  enum class Addresses {
    BothOnFreePorts,  // --http and --relay on port 0 come first
    AsGiven,          // only what `extraArgs` says
  };
  /// Starts the server with `extraArgs` and waits for its "listening" line.
  /// Check started() after construction.
  explicit ServerProcess(std::vector<std::string> extraArgs = {},
                         Addresses addresses = Addresses::BothOnFreePorts);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool started() const { return started_; }
  pid_t pid() const { return pid_; }
  std::uint16_t httpPort() const { return httpPort_; }
  std::uint16_t relayPort() const { return relayPort_; }
  /// Sends `signal` and waits; the exit code, or -1 when it did not exit normally in time.
  int stop(int signal);
  /// What the server wrote to stderr so far (its log).
  std::string log() const;

 private:
  pid_t pid_ = -1;
  bool started_ = false;
  std::uint16_t httpPort_ = 0;
  std::uint16_t relayPort_ = 0;
  test::TempFolder logFolder_{"services-log"};
  std::string logPath_ = logFolder_ / "server.log";
};

/// Starts `argv` (a path first) with its output on the given descriptors; -1 on failure.
pid_t spawnProgram(std::vector<std::string> argv, int stdoutFd, int stderrFd);

/// Runs the binary with `args` to the end; returns its exit code and its stdout+stderr.
int runServerToEnd(const std::vector<std::string>& args, std::string& output);

}  // namespace openride::services::testing
