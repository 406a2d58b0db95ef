#pragma once
#include <string>

namespace openride {

/// How the windowed platform opens.
struct WindowOptions {
  std::string title = "OpenRide";
  /// Window size in pixels (the drawable may be larger on high-density screens).
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  /// Create the window hidden (screenshots, benchmarks).
  bool hidden = false;
  /// Wait for the display's refresh between frames.
  bool vsync = true;
  /// Open the sound device (OpenAL); off runs the same sound bookkeeping silently.
  bool sound = true;
  /// Where pictures, sounds and meshes are found.
  std::string contentRoot = "content";
  /// Seconds per frame for screenshot runs.
  float fixedDelta = 1.f / 60.f;
};

}  // namespace openride
