#pragma once
#include "app/CommandLine.h"

namespace openride {
class Engine;
}

namespace openride::app {

/// Runs frames with a fixed delta for --seconds or --frames; --dump prints the
/// object tree afterwards. Returns the exit code.
int runHeadless(Engine& engine, const Options& options);

}  // namespace openride::app
