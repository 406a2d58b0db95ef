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
  const bool control = in.key(input::Key::LeftControl) || in.key(input::Key::RightControl);
  return control && in.keyDown(input::Key::Q);
}
}  // namespace

std::unique_ptr<DesktopPlatform> DesktopPlatform::open(Engine& engine, const WindowOptions& options) {
  std::unique_ptr<DesktopPlatform> p(new DesktopPlatform(engine, options));
  if (!p->start()) return nullptr;
  return p;
}

bool DesktopPlatform::start() {
  auto window = SdlWindow::open(options_);
  if (!window) {
    log::error(window.error().message);
    return false;
  }
  window_ = std::move(window.value());
  renderer_ = std::make_unique<gl::GlRenderer>(engine_);
  gl::RendererOptions ro;
  ro.contentRoot = options_.contentRoot;
  if (Result<Done> ready = renderer_->init(ro); !ready) {
    log::error(ready.error().message);
    return false;
  }

  if (options_.sound) sound_ = OpenAlBackend::open();
  audio_ = std::make_unique<audio::AudioSystem>(engine_, sound_.get());
  input_.setScreenSize(window_->drawableWidth(), window_->drawableHeight());
  engine_.setService<input::InputState>(&input_);
  engine_.setService<input::SystemShell>(&shell_);
  engine_.setService<render::DrawSettings>(&render_);
  hooks_[0] = engine_.addHook(Stage::PlatformEvents, [this](float) {
    input_.beginFrame();
    window_->pollEvents(engine_, input_);
    if (quitKeysPressed(input_)) engine_.requestQuit();
    gui_.update();
  });
  hooks_[1] = engine_.addHook(Stage::Render, [this](float) {
    if (!presenting_) return;
    renderer_->renderFrame(drawableWidth(), drawableHeight());
    renderer_->present(drawableWidth(), drawableHeight());
    window_->swap();
  });
  return true;
}

DesktopPlatform::~DesktopPlatform() {
  engine_.removeHook(hooks_[0]);
  engine_.removeHook(hooks_[1]);
  if (engine_.service<input::InputState>() == &input_) engine_.setService<input::InputState>(nullptr);
  if (engine_.service<input::SystemShell>() == &shell_) engine_.setService<input::SystemShell>(nullptr);
  if (engine_.service<render::DrawSettings>() == &render_) engine_.setService<render::DrawSettings>(nullptr);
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
    if (limit.frames && frame >= *limit.frames) break;
    if (limit.seconds && engine_.time().realNow() - start >= *limit.seconds) break;
    auto frameStart = Clock::now();
    float dt = std::chrono::duration<float>(frameStart - last).count();
    last = frameStart;
    engine_.runFrame(std::min(dt, 0.25f));  // a stall (a dragged window) is not a quarter-second step
    // Vsync, where the driver gives it, already waits in the swap; this wait
    // caps the rate where it does not (virtual displays, software GL).
    int fps = input::Application::targetFrameRate();
    if (fps <= 0) fps = kDefaultFrameRate;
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

bool renderScreenshot(Engine& engine, const WindowOptions& options, int frames, const std::string& pngPath) {
  WindowOptions o = options;
  o.hidden = true;
  o.vsync = false;
  auto platform = DesktopPlatform::open(engine, o);
  if (!platform) return false;
  platform->setPresenting(false);  // only the last frame is drawn
  for (int i = 1; i < frames && !engine.quitRequested(); ++i) engine.runFrame(o.fixedDelta);
  engine.runFrame(o.fixedDelta);
  platform->renderer().renderFrame(platform->drawableWidth(), platform->drawableHeight());
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!platform->renderer().readPixels(rgba, w, h)) return false;
  if (!gl::GlRenderer::writePng(pngPath, w, h, rgba)) return false;
  log::info("screenshot: frame ", frames, " (", w, "x", h, ") written to ", pngPath);
  return true;
}

}  // namespace openride
