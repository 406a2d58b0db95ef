#include "platform/sdl/SdlWindow.h"

#include <SDL2/SDL.h>

#include <string>

#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "platform/sdl/SdlGamepads.h"
#include "platform/sdl/SdlKeys.h"

namespace openride {

namespace {
// Fingers get ids apart from the mouse's 0.
constexpr int kFingerIdBase = 1000;
}  // namespace

Result<std::unique_ptr<SdlWindow>> SdlWindow::open(const WindowOptions& options) {
  using R = Result<std::unique_ptr<SdlWindow>>;
  // Touches arrive as touches; the mouse copies SDL would make of them would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Without a display SDL falls back to drawing off screen: a window no one
  // sees, running the game for no one. Only SDL_VIDEODRIVER asks for that.
  const bool driverChosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
  const char* noDisplay = "window: no display (DISPLAY and WAYLAND_DISPLAY are unset)";
  if (!driverChosen && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return R::failure("window", noDisplay);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return R::failure("window", std::string("window: cannot start video: ") + SDL_GetError());
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return R::failure("window", "window: no display SDL can open (it fell back to \"" + driver + "\")");
  }
  // From here on the destructor gives back whatever was made.
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!w->window_) return R::failure("window", std::string("window: cannot open a window: ") + SDL_GetError());
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) return R::failure("window", std::string("window: no OpenGL 3.3 core context: ") + SDL_GetError());
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  w->updateSize();
  SDL_StartTextInput();
  // A game without controllers still rides from the keyboard and the mouse.
  if (auto pads = SdlGamepads::start()) w->gamepads_ = std::move(pads.value());
  else log::warn(pads.error().message);
  return w;
}

SdlWindow::~SdlWindow() {
  gamepads_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (SDL_WasInit(0) == 0) SDL_Quit();  // also lets go of SDL's own helpers (the desktop bus)
}

void SdlWindow::swap() { SDL_GL_SwapWindow(window_); }

void SdlWindow::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    log::warn("full screen: ", SDL_GetError());
  }
}

void SdlWindow::updateSize() {
  SDL_GetWindowSize(window_, &windowW_, &windowH_);
  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
}

Vec2 SdlWindow::toScreen(float x, float y) const {
  // Window points from the top-left onto drawable pixels from the bottom-left.
  float sx = windowW_ > 0 ? static_cast<float>(drawW_) / static_cast<float>(windowW_) : 1.f;
  float sy = windowH_ > 0 ? static_cast<float>(drawH_) / static_cast<float>(windowH_) : 1.f;
  return {x * sx, static_cast<float>(drawH_) - y * sy};
}

void SdlWindow::pollEvents(Engine& engine, input::InputState& input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (gamepads_ && gamepads_->handle(e, input)) continue;
    switch (e.type) {
      case SDL_QUIT: engine.requestQuit(); break;
      case SDL_WINDOWEVENT:
        // The close button quits even where SDL is told not to turn it into SDL_QUIT.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) engine.requestQuit();
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.setFocus(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.setFocus(false);
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          updateSize();
          input.setScreenSize(drawW_, drawH_);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Desktop convention: F11 switches between the window and full screen
        // (the size change that follows lays the interface out again).
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) toggleFullscreen();
        if (!e.key.repeat) input.setKey(keyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        else if (e.key.keysym.sym == SDLK_BACKSPACE) {
          input.setKey(input::Key::Backspace, false);  // a held backspace keeps deleting
          input.setKey(input::Key::Backspace, true);
        }
        break;
      case SDL_TEXTINPUT: input.addText(e.text.text); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) input.pointerPress(0, toScreen(float(e.button.x), float(e.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) input.pointerRelease(0, toScreen(float(e.button.x), float(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        input.addMouseDelta({static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
        input.pointerMove(0, toScreen(float(e.motion.x), float(e.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int id = kFingerIdBase + static_cast<int>(e.tfinger.fingerId % 100000);
        Vec2 p{e.tfinger.x * static_cast<float>(drawW_), (1.f - e.tfinger.y) * static_cast<float>(drawH_)};
        if (e.type == SDL_FINGERDOWN) input.pointerPress(id, p);
        else if (e.type == SDL_FINGERUP) input.pointerRelease(id, p);
        else input.pointerMove(id, p);
        break;
      }
      default: break;
    }
  }
}

}  // namespace openride
