#pragma once
// The desktop platform: the SDL window and its GL context, the OpenGL
// renderer, the sound device, the interface and the desktop shell, wired to
// the engine's frame.
#include <memory>
#include <optional>
#include <string>

#include "core/audio/AudioSystem.h"
#include "core/gui/GuiSystem.h"
#include "core/input/InputState.h"
#include "core/render/DrawSettings.h"
#include "core/time/Result.h"
#include "platform/gl/GlRenderer.h"
#include "platform/headless/PosixShell.h"
#include "platform/openal/OpenAlBackend.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/WindowOptions.h"

namespace openride {

class Engine;

/// When a windowed run ends by itself (--frames, --seconds); empty: at quit only.
struct RunLimit {
  std::optional<long> frames;
  /// Seconds of real time the frames report.
  std::optional<double> seconds;
};

class DesktopPlatform {
 public:
  /// Opens the window and the devices; null (logged) when no display or no OpenGL 3.3.
  static std::unique_ptr<DesktopPlatform> open(Engine& engine, const WindowOptions& options);
  ~DesktopPlatform();
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  /// Frames with the wall clock until quit (Ctrl+Q, the window's close
  /// button, the game) or the limit; returns the exit code.
  int run(const RunLimit& limit = {});
  /// The frame rate a windowed run keeps to when the game sets none: a
  /// window never spins every core drawing frames no display shows.
  static constexpr int kDefaultFrameRate = 60;
  /// Draws every frame (true) or only when asked (false: screenshot and benchmark runs).
  void setPresenting(bool on) { presenting_ = on; }
  gl::GlRenderer& renderer() { return *renderer_; }
  input::InputState& input() { return input_; }
  int drawableWidth() const { return window_->drawableWidth(); }
  int drawableHeight() const { return window_->drawableHeight(); }

 private:
  DesktopPlatform(Engine& engine, const WindowOptions& options) : engine_(engine), options_(options), gui_(engine) {}
  Result<Done> start();
  // Opens its platform itself to hand back why the window or the renderer failed.
  friend Result<Done> renderScreenshot(Engine&, const WindowOptions&, int, const std::string&);

  Engine& engine_;
  WindowOptions options_;
  std::unique_ptr<SdlWindow> window_;
  input::InputState input_;
  PosixShell shell_;
  render::DrawSettings render_;
  gui::GuiSystem gui_;
  std::unique_ptr<OpenAlBackend> sound_;
  std::unique_ptr<audio::AudioSystem> audio_;
  std::unique_ptr<gl::GlRenderer> renderer_;
  int hooks_[2] = {0, 0};
  bool presenting_ = true;
};

/// Opens the window, runs the game with the wall clock until quit, returns the exit code.
int runWindowed(Engine& engine, const WindowOptions& options);
/// Runs `frames` frames with the fixed delta and writes the last one to a PNG;
/// works with a hidden window (under xvfb-run on a machine without a display).
/// The error says which step failed: no window, no OpenGL 3.3, no frame, the file.
Result<Done> renderScreenshot(Engine& engine, const WindowOptions& options, int frames, const std::string& pngPath);

}  // namespace openride
