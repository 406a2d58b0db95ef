#pragma once
// Runs a program that needs a display under a virtual one (xvfb-run), for
// the tests of the renderer and the window on machines without a screen.
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"  // onPath

namespace openride::test {

/// Whether programs can be run under a virtual display here.
inline bool hasVirtualDisplay() { return onPath("xvfb-run"); }

struct ProgramRun {
  int exitCode = -1;   // -1 when it could not be started or did not exit normally
  std::string output;  // what it wrote to its standard output
};
/// Runs `args` (program first) on a fresh 1280x720 virtual screen and waits for it.
ProgramRun runOnVirtualDisplay(const std::vector<std::string>& args);

}  // namespace openride::test
