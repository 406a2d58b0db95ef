#pragma once
// Wires the platform implementations into an engine: physics, networking,
// rendering or headless stand-ins, audio, input. What is wired depends on
// which platform libraries this build has.
#include <memory>

#include "app/CommandLine.h"

namespace openride {
class Engine;
}

namespace openride::app {

class Platform {
 public:
  /// Installs everything a run needs; headless runs get no window and no devices.
  static std::unique_ptr<Platform> install(Engine& engine, const Options& options);
  virtual ~Platform() = default;
  /// Runs the windowed game until quit; returns the exit code (headless builds: 1 with a message).
  virtual int runWindowed(Engine& engine, const Options& options) = 0;
  virtual bool screenshot(Engine& engine, const Options& options) = 0;
};

/// Registers every component type of the game and the platform with the reflection registry.
void registerAllComponents();

}  // namespace openride::app
