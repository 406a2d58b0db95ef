#pragma once
// One `openride --headless` run of a scenario as its own process, its
// telemetry lines collected when it ends.
#include <sys/types.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TempFolder.h"

namespace openride::multiplayer::test {

class GameProcess {
 public:
  /// Starts the game on `scene` with `scenario` and the services at `servicesAddress`.
  GameProcess(const std::string& name, const std::string& scene, const nlohmann::json& scenario,
              const std::string& servicesAddress);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  /// Waits for the end; the exit code, or -1 when it was still running after `seconds` (then killed).
  int wait(double seconds);
  /// Ends it at once, as a crash would.
  void kill();
  /// The telemetry lines (error lines included), once ended.
  std::vector<nlohmann::json> lines() const;
  /// What it wrote to stderr: its log.
  std::string log() const;

 private:
  openride::test::TempFolder folder_;
  pid_t pid_ = -1;
};

}  // namespace openride::multiplayer::test
