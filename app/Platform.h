#pragma once
// Wires the platform implementations into an engine: physics, animation,
// networking, cloud services, and the window or its headless stand-ins. An
// interface so that main() compiles without any platform library's headers.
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
  /// Runs the windowed game until quit; returns the exit code (1, logged, when no window could open).
  virtual int runWindowed(Engine& engine, const Options& options) = 0;
  virtual bool screenshot(Engine& engine, const Options& options) = 0;
};

/// Registers every component type of the game and the platform with the reflection registry.
void registerAllComponents();

}  // namespace openride::app
