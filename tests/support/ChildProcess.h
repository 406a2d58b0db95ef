#pragma once
// Runs one of our programs (or a wrapper such as xvfb-run) to its end for a
// test: with a changed environment, its output captured, and killed with its
// whole process group if it outlives a time limit.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace openride::test {

struct ChildRun {
  /// The exit code; -1 when it was killed by a signal or by the time limit.
  int exitCode = -1;
  bool timedOut = false;
  /// Its standard output and standard error, interleaved.
  std::string output;
  /// Wall-clock seconds from start to exit.
  double seconds = 0;
};

struct ChildOptions {
  /// Variables to set (a value) or to remove (nullopt) from this process's environment.
  std::map<std::string, std::optional<std::string>> environment;
  std::chrono::seconds timeLimit{120};
};

/// Runs args[0] (looked up on PATH) with the rest as its arguments.
ChildRun runChild(const std::vector<std::string>& args, const ChildOptions& options = {});

/// True when `program` is an executable file in a folder of PATH.
bool onPath(const std::string& program);

}  // namespace openride::test
