#pragma once
// Application-wide calls of game code: version, frame-rate target, quit,
// the system browser, network reachability.
#include <string>

#include "core/time/Result.h"

namespace openride::input {

enum class NetworkReachability { NotReachable, Reachable };

class Application {
 public:
  /// The build's version ("0.1.0").
  static std::string version();
  /// Frames per second the windowed loop aims for; -1 leaves it to the display.
  static void setTargetFrameRate(int framesPerSecond);
  static int targetFrameRate();
  /// Ends the run after the current frame.
  static void quit();
  /// Opens the address in the system browser; an error when there is no shell,
  /// the address is not an http(s) or mailto address, or the browser did not start.
  static Result<Done> openInBrowser(const std::string& address);
  static NetworkReachability networkReachability();
  /// The system the game runs on: "Linux", "Windows", "macOS", or "Unknown".
  static std::string platformName();
  /// Seconds since the application started (real time).
  static double secondsSinceStart();
};

}  // namespace openride::input
