#pragma once
// The desktop window on SDL2: a window with an OpenGL 3.3 core context, and
// its events (keyboard, mouse, touch, game controllers, focus, size, quit) turned into the
// engine's input. What draws into it and what plays sound is wired by app/.
#include <memory>

#include "core/input/InputState.h"
#include "core/math/Vec2.h"
#include "core/time/Result.h"
#include "platform/sdl/WindowOptions.h"

struct SDL_Window;

namespace openride {

class Engine;
class SdlGamepads;

class SdlWindow {
 public:
  /// Opens the window and makes its GL context current; the error says what
  /// is missing (no display, no OpenGL 3.3).
  static Result<std::unique_ptr<SdlWindow>> open(const WindowOptions& options);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  /// Hands every pending event to `input`, and quit and focus to `engine`.
  void pollEvents(Engine& engine, input::InputState& input);
  /// Shows the frame drawn into the context.
  void swap();
  /// Between the window and the desktop's full screen.
  void toggleFullscreen();
  int drawableWidth() const { return drawW_; }
  int drawableHeight() const { return drawH_; }

 private:
  SdlWindow() = default;
  void updateSize();
  Vec2 toScreen(float windowX, float windowY) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<SdlGamepads> gamepads_;  // none where SDL finds no controller support
  int windowW_ = 0, windowH_ = 0, drawW_ = 0, drawH_ = 0;
};

}  // namespace openride
