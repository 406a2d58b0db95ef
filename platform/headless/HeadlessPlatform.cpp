/*
 * Runs the engine without a window by registering its own input, shell and draw settings as
 * services and hooking the PlatformEvents stage. The hook feeds scripted input to the interface,
 * and the destructor undoes the registrations, so the engine must outlive this object.
 */
#include "platform/headless/HeadlessPlatform.h"

#include "core/log/Log.h"
#include "core/scene/Engine.h"

namespace openride {

Result<Done> HeadlessPlatform::RecordingShell::openInBrowser(const std::string& address) {
  // No window, no browser: a headless run only notes what a player would have seen open.
  opened.push_back(address);
  log::info("headless: would open ", address);
  return Result<Done>::success();
}

HeadlessPlatform::HeadlessPlatform(Engine& engine, const HeadlessOptions& options)
    : engine_(engine), audio_(engine, nullptr), gui_(engine) {
  input_.setScreenSize(options.screenWidth, options.screenHeight);
  engine_.setService<input::InputState>(&input_);
  engine_.setService<input::SystemShell>(&shell_);
  engine_.setService<render::DrawSettings>(&render_);
  hook_ = engine_.addHook(Stage::PlatformEvents, [this](float) {
    // The script plays after the input frame begins and before the interface updates, so the
    // interface sees its steps in the same frame.
    input_.beginFrame();
    script_.apply(engine_.time().realNow(), engine_, input_);
    gui_.update();
  });
}

HeadlessPlatform::~HeadlessPlatform() {
  // The hook captures this, so it goes first. A service is cleared only if it is still ours.
  engine_.removeHook(hook_);
  if (engine_.service<input::InputState>() == &input_) engine_.setService<input::InputState>(nullptr);
  if (engine_.service<input::SystemShell>() == &shell_) engine_.setService<input::SystemShell>(nullptr);
  if (engine_.service<render::DrawSettings>() == &render_) engine_.setService<render::DrawSettings>(nullptr);
}

std::unique_ptr<HeadlessPlatform> installHeadless(Engine& engine, const HeadlessOptions& options) {
  return std::make_unique<HeadlessPlatform>(engine, options);
}

}  // namespace openride
