#pragma once
// Everything the game calls on the platform, with no window and no device:
// input from a script, the interface routed and laid out for a virtual
// screen, addresses recorded instead of opened, sound tracked but silent,
// nothing drawn. Same services as the windowed platform.
#include <memory>
#include <string>
#include <vector>

#include "core/audio/AudioSystem.h"
#include "core/gui/GuiSystem.h"
#include "core/input/InputState.h"
#include "core/render/DrawSettings.h"
#include "platform/headless/PosixShell.h"
#include "platform/headless/ScriptedInput.h"

namespace openride {

class Engine;

struct HeadlessOptions {
  /// Size of the virtual screen the interface is laid out for (pixels).
  int screenWidth = 1280;
  int screenHeight = 720;
};

class HeadlessPlatform {
 public:
  HeadlessPlatform(Engine& engine, const HeadlessOptions& options);
  ~HeadlessPlatform();
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  input::InputState& input() { return input_; }
  gui::GuiSystem& gui() { return gui_; }
  ScriptedInput& script() { return script_; }
  render::DrawSettings& render() { return render_; }
  audio::AudioSystem& audio() { return audio_; }
  /// Addresses the game asked to open in the browser, in order.
  const std::vector<std::string>& openedUrls() const { return shell_.opened; }

 private:
  struct RecordingShell : PosixShell {
    Result<Done> openInBrowser(const std::string& address) override;
    std::vector<std::string> opened;
  };

  Engine& engine_;
  input::InputState input_;
  RecordingShell shell_;
  render::DrawSettings render_;
  audio::AudioSystem audio_;
  gui::GuiSystem gui_;
  ScriptedInput script_;
  int hook_ = 0;
};

/// Installs the headless platform on `engine`; it stays installed while the result lives.
std::unique_ptr<HeadlessPlatform> installHeadless(Engine& engine, const HeadlessOptions& options = {});

}  // namespace openride
