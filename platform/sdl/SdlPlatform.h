#pragma once
// The desktop platform: an SDL window with an OpenGL 3.3 context, the
// renderer, the sound device, keyboard, mouse and touch, focus and quit.
#include <memory>
#include <string>

#include "core/audio/AudioSystem.h"
#include "core/gui/GuiSystem.h"
#include "core/input/InputState.h"
#include "core/render/DrawSettings.h"
#include "platform/gl/GlRenderer.h"
#include "platform/headless/PosixShell.h"
#include "platform/openal/OpenAlBackend.h"
#include "platform/sdl/WindowOptions.h"

struct SDL_Window;

namespace openride {

class Engine;

class SdlPlatform {
 public:
  /// Opens the window and the devices; null (logged) when no display or no OpenGL 3.3.
  static std::unique_ptr<SdlPlatform> open(Engine& engine, const WindowOptions& options);
  ~SdlPlatform();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  /// Frames with the wall clock until quit; returns the exit code.
  int run();
  /// Draws every frame (true) or only when asked (false: screenshot and benchmark runs).
  void setPresenting(bool on) { presenting_ = on; }
  gl::GlRenderer& renderer() { return *renderer_; }
  InputState& input() { return input_; }
  int drawableWidth() const { return drawW_; }
  int drawableHeight() const { return drawH_; }

 private:
  SdlPlatform(Engine& engine, const WindowOptions& options) : engine_(engine), options_(options), gui_(engine) {}
  bool start();
  void pollEvents();
  void updateSize();
  Vec2 toScreen(float windowX, float windowY) const;

  Engine& engine_;
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  InputState input_;
  PosixShell shell_;
  DrawSettings render_;
  GuiSystem gui_;
  std::unique_ptr<OpenAlBackend> sound_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<gl::GlRenderer> renderer_;
  int hooks_[2] = {0, 0};
  int windowW_ = 0, windowH_ = 0, drawW_ = 0, drawH_ = 0;
  bool presenting_ = true;
};

/// Opens the window, runs the game with the wall clock until quit, returns the exit code.
int runWindowed(Engine& engine, const WindowOptions& options);
/// Runs `frames` frames with the fixed delta and writes the last one to a PNG;
/// works with a hidden window (under xvfb-run on a machine without a display).
bool renderScreenshot(Engine& engine, const WindowOptions& options, int frames, const std::string& pngPath);

}  // namespace openride
