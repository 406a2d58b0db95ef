/*
 * Opens a window with its renderer, sound and input, publishes the input, shell and draw settings
 * as engine services, and drives frames from there. Two engine hooks do the per-frame work: one
 * gathers events before the game acts on them, the other draws and swaps. The engine holds
 * pointers into this object while it lives, so the destructor withdraws them before releasing any
 * device. A run is paced either by the wall clock or, for a screenshot, by a fixed delta.
 */
#include "app/DesktopPlatform.h"

#include <chrono>
#include <thread>

#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/scene/Engine.h"

namespace openride {

namespace {
// Ctrl+Q quits on every desktop; Escape is left to the game's menus.
bool quitKeysPressed(const input::InputState& in) {
  // The modifier is tested as held and Q through keyDown, so Control may go down well before Q.
  const bool control = in.key(input::Key::LeftControl) || in.key(input::Key::RightControl);
  return control && in.keyDown(input::Key::Q);
}
}  // namespace

std::unique_ptr<DesktopPlatform> DesktopPlatform::open(Engine& engine, const WindowOptions& options) {
  std::unique_ptr<DesktopPlatform> p(new DesktopPlatform(engine, options));
  // On failure the half-built platform is destroyed on return, and the reason survives only in the
  // log; renderScreenshot calls start() itself to pass that reason on.
  if (Result<Done> started = p->start(); !started) {
    log::error(started.message());
    return nullptr;
  }
  return p;
}

Result<Done> DesktopPlatform::start() {
  // The window comes first because the renderer's init needs the GL context that belongs to it.
  auto window = SdlWindow::open(options_);
  if (!window) return window.error();
  window_ = std::move(window.value());
  renderer_ = std::make_unique<gl::GlRenderer>(engine_);
  gl::RendererOptions ro;
  ro.contentRoot = options_.contentRoot;
  if (Result<Done> ready = renderer_->init(ro); !ready) return ready;

  // With sound off, sound_ stays null and the audio system is created with a null backend.
  if (options_.sound) sound_ = OpenAlBackend::open();
  audio_ = std::make_unique<audio::AudioSystem>(engine_, sound_.get());
  input_.setScreenSize(window_->drawableWidth(), window_->drawableHeight());
  engine_.setService<input::InputState>(&input_);
  engine_.setService<input::SystemShell>(&shell_);
  engine_.setService<render::DrawSettings>(&render_);
  // The hooks capture `this`, so their ids are kept for the destructor to remove. Events are
  // polled before the quit keys are read and the interface updates, so both work from this frame's
  // input.
  hooks_[0] = engine_.addHook(Stage::PlatformEvents, [this](float) {
    input_.beginFrame();
    window_->pollEvents(engine_, input_);
    if (quitKeysPressed(input_)) engine_.requestQuit();
    gui_.update();
  });
  hooks_[1] = engine_.addHook(Stage::Render, [this](float) {
    // With presenting off, engine frames still run but draw nothing; the caller then uses
    // renderer() to draw the frame it wants.
    if (!presenting_) return;
    renderer_->renderFrame(drawableWidth(), drawableHeight());
    renderer_->present(drawableWidth(), drawableHeight());
    window_->swap();
  });
  return Result<Done>::success();
}

DesktopPlatform::~DesktopPlatform() {
  engine_.removeHook(hooks_[0]);
  engine_.removeHook(hooks_[1]);
  // A service is cleared only if it still points at this object, so one registered later by
  // someone else is left in place.
  if (engine_.service<input::InputState>() == &input_) engine_.setService<input::InputState>(nullptr);
  if (engine_.service<input::SystemShell>() == &shell_) engine_.setService<input::SystemShell>(nullptr);
  if (engine_.service<render::DrawSettings>() == &render_) engine_.setService<render::DrawSettings>(nullptr);
  // The audio system was given a raw pointer to the sound backend, so it goes first.
  audio_.reset();
  sound_.reset();
  renderer_.reset();  // its GL objects go while the context still exists
  window_.reset();
}

int DesktopPlatform::run(const RunLimit& limit) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  // Real time: a paused game still ends a timed run.
  const double start = engine_.time().realNow();
  for (long frame = 0; !engine_.quitRequested(); ++frame) {
    // Limits are tested before a frame runs: a limit of 3 runs frames 0, 1 and 2, and a limit of 0
    // runs none. A time limit can be overrun by part of a frame.
    if (limit.frames && frame >= *limit.frames) break;
    if (limit.seconds && engine_.time().realNow() - start >= *limit.seconds) break;
    auto frameStart = Clock::now();
    float dt = std::chrono::duration<float>(frameStart - last).count();
    last = frameStart;
    // After a gap of 2 s the engine is handed 0.25 s; the rest is dropped and not caught up later.
    engine_.runFrame(std::min(dt, 0.25f));  // a stall (a dragged window) is not a quarter-second step
    // Vsync, where the driver gives it, already waits in the swap; this wait
    // caps the rate where it does not (virtual displays, software GL).
    int fps = input::Application::targetFrameRate();
    if (fps <= 0) fps = kDefaultFrameRate;
    // At 60 frames per second the deadline is about 16.7 ms after the frame began. A frame that
    // took 20 ms is already past it, so the sleep returns at once, and the next deadline counts
    // from the next frame's own start.
    auto due = frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    std::this_thread::sleep_until(due);
  }
  return 0;
}

int runWindowed(Engine& engine, const WindowOptions& options) {
  auto platform = DesktopPlatform::open(engine, options);
  if (!platform) return 1;
  return platform->run();
}

Result<Done> renderScreenshot(Engine& engine, const WindowOptions& options, int frames, const std::string& pngPath) {
  WindowOptions o = options;
  o.hidden = true;
  o.vsync = false;
  std::unique_ptr<DesktopPlatform> platform(new DesktopPlatform(engine, o));
  if (Result<Done> started = platform->start(); !started) return started;
  platform->setPresenting(false);  // only the last frame is drawn
  // Starts at 1 because the last frame runs after the loop: 3 frames are two here and one below. A
  // count of 0 or 1, or an early quit, still runs that final frame, so there is a state to draw.
  for (int i = 1; i < frames && !engine.quitRequested(); ++i) engine.runFrame(o.fixedDelta);
  engine.runFrame(o.fixedDelta);
  platform->renderer().renderFrame(platform->drawableWidth(), platform->drawableHeight());
  Result<gui::Picture> frame = platform->renderer().readPixels();
  if (!frame) return frame.error();
  if (Result<Done> written = gl::GlRenderer::writePng(pngPath, frame.value()); !written) return written;
  log::info("screenshot: frame ", frames, " (", frame.value().width, "x", frame.value().height, ") written to ",
            pngPath);
  return Result<Done>::success();
}

}  // namespace openride
