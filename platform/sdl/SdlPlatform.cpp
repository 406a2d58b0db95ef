/*
 * Runs the game in an SDL window: start() opens the window, the OpenGL context, the renderer and
 * the sound, then ties them to the engine by two hooks. In a frame the first hook gathers input
 * and updates the interface, and the second draws and swaps, so run() has only to time the frames.
 * Pointer positions reach the InputState in drawable pixels counted from the bottom left.
 * renderScreenshot() uses the same setup with a fixed delta and draws just the last frame.
 */
#include "platform/sdl/SdlPlatform.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "platform/sdl/SdlKeys.h"

namespace openride {

namespace {
// Fingers get ids apart from the mouse's 0.
constexpr int kFingerIdBase = 1000;
}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::open(Engine& engine, const WindowOptions& options) {
  std::unique_ptr<SdlPlatform> p(new SdlPlatform(engine, options));
  // On failure p goes out of scope here, and its destructor releases what start() had made so far.
  if (!p->start()) return nullptr;
  return p;
}

bool SdlPlatform::start() {
  // Touches arrive as touches; the mouse copies SDL would make of them would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log::error("window: cannot start video: ", SDL_GetError());
    return false;
  }
  // SDL reads these attributes when it makes the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // With high DPI allowed, the drawable can have more pixels than the window has points, which is
  // why updateSize() keeps both sizes.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height, flags);
  if (!window_) {
    log::error("window: cannot open a window: ", SDL_GetError());
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    log::error("window: no OpenGL 3.3 core context: ", SDL_GetError());
    return false;
  }
  SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0);
  // The renderer comes after the context because its OpenGL calls need a current one, and
  // SDL_GL_CreateContext() makes the new context current.
  renderer_ = std::make_unique<gl::GlRenderer>(engine_);
  gl::RendererOptions ro;
  ro.contentRoot = options_.contentRoot;
  if (Result<Done> ready = renderer_->init(ro); !ready) {
    log::error(ready.error().message);
    return false;
  }

  // With sound switched off sound_ stays null, and the audio system is still made, with a null
  // device.
  if (options_.sound) sound_ = OpenAlBackend::open();
  audio_ = std::make_unique<AudioSystem>(engine_, sound_.get());
  // Window events tell only of later changes, so the first size is read here.
  updateSize();
  // The engine is given pointers to members of this object, so the destructor has to withdraw
  // them.
  engine_.setService<InputState>(&input_);
  engine_.setService<SystemShell>(&shell_);
  engine_.setService<DrawSettings>(&render_);
  SDL_StartTextInput();
  // beginFrame() comes before the new events and the interface after them, so gui_ works on this
  // frame's input.
  hooks_[0] = engine_.addHook(Stage::PlatformEvents, [this](float) {
    input_.beginFrame();
    pollEvents();
    gui_.update();
  });
  hooks_[1] = engine_.addHook(Stage::Render, [this](float) {
    if (!presenting_) return;
    renderer_->renderFrame(drawW_, drawH_);
    renderer_->present(drawW_, drawH_);
    SDL_GL_SwapWindow(window_);
  });
  return true;
}

SdlPlatform::~SdlPlatform() {
  // The hooks captured `this`, so they go before anything they use.
  engine_.removeHook(hooks_[0]);
  engine_.removeHook(hooks_[1]);
  // A service is cleared only while it is still ours; one that someone else has set since stays in
  // place.
  if (engine_.service<InputState>() == &input_) engine_.setService<InputState>(nullptr);
  if (engine_.service<SystemShell>() == &shell_) engine_.setService<SystemShell>(nullptr);
  if (engine_.service<DrawSettings>() == &render_) engine_.setService<DrawSettings>(nullptr);
  // The audio system was given a raw pointer to sound_, so it goes first.
  audio_.reset();
  sound_.reset();
  renderer_.reset();  // its GL objects go while the context still exists
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // SDL_WasInit(0) returns the mask of running subsystems, so 0 means that nothing else in the
  // process is using SDL.
  if (SDL_WasInit(0) == 0) SDL_Quit();  // also lets go of SDL's own helpers (the desktop bus)
}

void SdlPlatform::updateSize() {
  SDL_GetWindowSize(window_, &windowW_, &windowH_);
  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
  input_.setScreenSize(drawW_, drawH_);
}

Vec2 SdlPlatform::toScreen(float x, float y) const {
  // Window points from the top-left onto drawable pixels from the bottom-left.
  float sx = windowW_ > 0 ? static_cast<float>(drawW_) / static_cast<float>(windowW_) : 1.f;
  // With a window of 1280x720 points and a drawable of 2560x1440 pixels both scales are 2, so the
  // point (100, 50) becomes (200, 1440 - 100) = (200, 1340). A window size of 0 gives scale 1
  // instead of a division by zero.
  float sy = windowH_ > 0 ? static_cast<float>(drawH_) / static_cast<float>(windowH_) : 1.f;
  return {x * sx, static_cast<float>(drawH_) - y * sy};
}

void SdlPlatform::pollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: engine_.requestQuit(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_.setFocus(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine_.setFocus(false);
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateSize();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // SDL sends key-down again and again while a key is held; those repeats are dropped,
        // except for backspace.
        if (!e.key.repeat) input_.setKey(keyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        else if (e.key.keysym.sym == SDLK_BACKSPACE) {
          input_.setKey(Key::Backspace, false);  // a held backspace keeps deleting
          input_.setKey(Key::Backspace, true);
        }
        break;
      case SDL_TEXTINPUT: input_.addText(e.text.text); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) input_.pointerPress(0, toScreen(float(e.button.x), float(e.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) input_.pointerRelease(0, toScreen(float(e.button.x), float(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        // The movement stays in window points, unlike the position below; y is negated so that up
        // is positive.
        input_.addMouseDelta({static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
        input_.pointerMove(0, toScreen(float(e.motion.x), float(e.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // The remainder keeps SDL's 64-bit finger id small enough for an int: 250003 becomes 1000
        // + 50003 = 51003.
        int id = kFingerIdBase + static_cast<int>(e.tfinger.fingerId % 100000);
        // SDL gives touches as fractions of the window, so they scale straight to pixels without
        // toScreen(). In a drawable 1440 high, y 0.25 from the top becomes 1080 from the bottom.
        Vec2 p{e.tfinger.x * static_cast<float>(drawW_), (1.f - e.tfinger.y) * static_cast<float>(drawH_)};
        if (e.type == SDL_FINGERDOWN) input_.pointerPress(id, p);
        else if (e.type == SDL_FINGERUP) input_.pointerRelease(id, p);
        else input_.pointerMove(id, p);
        break;
      }
      default: break;
    }
  }
}

int SdlPlatform::run() {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!engine_.quitRequested()) {
    auto frameStart = Clock::now();
    float dt = std::chrono::duration<float>(frameStart - last).count();
    last = frameStart;
    // After a stall of 2 s the engine gets 0.25, and game time falls behind the clock rather than
    // leaping ahead.
    engine_.runFrame(std::min(dt, 0.25f));  // a stall (a dragged window) is not a quarter-second step
    int fps = Application::targetFrameRate();
    if (fps > 0) {
      // The due time counts from the start of the frame, so the work done is part of it: at 60 fps
      // a frame that took 10 ms sleeps about 6.7 ms. If the time has already passed, sleep_until()
      // returns at once. A rate of 0 or less means no sleep here.
      auto due = frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      std::this_thread::sleep_until(due);
    }
  }
  return 0;
}

int runWindowed(Engine& engine, const WindowOptions& options) {
  auto platform = SdlPlatform::open(engine, options);
  if (!platform) return 1;
  return platform->run();
}

bool renderScreenshot(Engine& engine, const WindowOptions& options, int frames, const std::string& pngPath) {
  WindowOptions o = options;
  o.hidden = true;
  o.vsync = false;
  auto platform = SdlPlatform::open(engine, o);
  if (!platform) return false;
  platform->setPresenting(false);  // only the last frame is drawn
  // Runs all frames but the last: with 3 it makes two turns and the call below is the third. A
  // quit request ends the loop early, and the final frame still runs, as it does when `frames` is
  // 0 or less.
  for (int i = 1; i < frames && !engine.quitRequested(); ++i) engine.runFrame(o.fixedDelta);
  engine.runFrame(o.fixedDelta);
  // The Render hook returned early in those frames, so the picture is drawn here, with no swap
  // before its pixels are read.
  platform->renderer().renderFrame(platform->drawableWidth(), platform->drawableHeight());
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!platform->renderer().readPixels(rgba, w, h)) return false;
  if (!gl::GlRenderer::writePng(pngPath, w, h, rgba)) return false;
  log::info("screenshot: frame ", frames, " (", w, "x", h, ") written to ", pngPath);
  return true;
}

}  // namespace openride
