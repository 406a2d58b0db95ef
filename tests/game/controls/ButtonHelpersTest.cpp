// The small button helpers: a hint hidden while a button is held, a sound
// that repeats while held, and the old controls component's set-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/audio/AudioSource.h"
#include "core/audio/AudioSystem.h"
#include "core/gui/Button.h"
#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "game/bike/fisicaBIKES.h"
#include "game/controls/ButtonController.h"
#include "game/controls/MobileController.h"
#include "game/controls/SoundAndDisableScriptButton.h"
#include "tests/support/TempFolder.h"

using namespace openride;
using namespace openride::controls;

namespace {

// At this length three frames cover the 0.05 s clip of the sound test, and its loop of 18 frames
// covers 0.3 s.
constexpr float kFrame = 1.0f / 60;

// Both helpers call the gui::Button directly, with no pointer passing through a canvas. The
// component is used unchecked, so the object must already carry a Button.
void pressButton(SceneObject& o) { o.component<gui::Button>()->pointerDown(gui::PointerData{}); }
void releaseButton(SceneObject& o) { o.component<gui::Button>()->pointerUp(gui::PointerData{}); }

TEST(ButtonController, HidesItsObjectWhileHeld) {
  Engine engine;
  SceneObject& hint = engine.createObject("Hint");
  SceneObject& b = engine.createObject("Horn");
  b.addComponent<gui::Button>();
  b.addComponent<ButtonController>().objectToToggle = &hint;
  engine.runFrame(kFrame);
  pressButton(b);
  EXPECT_FALSE(hint.isActiveOwn());
  releaseButton(b);
  EXPECT_TRUE(hint.isActiveOwn());
}

TEST(ButtonController, SaysSoAtSetUpWhenItHasNothingToToggle) {
  Engine engine;
  // The capture has to exist before the frame below, because the message is logged while that
  // frame sets the component up.
  log::Capture capture;
  SceneObject& b = engine.createObject("Horn");
  b.addComponent<gui::Button>();
  b.addComponent<ButtonController>();
  engine.runFrame(kFrame);
  EXPECT_TRUE(capture.contains("O objectToToggle não foi atribuído ao ButtonController."));
  pressButton(b);  // and pressing it then does nothing harmful
  releaseButton(b);
}

// A mono 16-bit WAV of `seconds` of silence, written to a file of its own.
class ShortClip {
 public:
  // The header and samples are written in the host's byte order, which matches WAV on a
  // little-endian machine. For 0.05 s this gives 400 frames, 800 data bytes and a RIFF size of
  // 836, which leaves out the first 8 bytes of the file. The stream closes when the constructor
  // ends, so the file is complete before path() can be read.
  explicit ShortClip(double seconds) {
    const std::uint32_t rate = 8000, frames = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataBytes = frames * 2;
    std::ofstream out(path_, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) u16(0);
  }
  const std::string& path() const { return path_; }

 private:
  // Must stay declared before path_, which is built from it: members are initialised in the order
  // of their declaration.
  test::TempFolder folder_{"clip"};
  std::string path_ = folder_ / "silence.wav";
};

TEST(SoundAndDisableScriptButton, RepeatsItsClipWhileHeldAndStopsOnRelease) {
  Engine engine;
  audio::AudioSystem audio(engine, nullptr);
  ShortClip clip(0.05);
  SceneObject& b = engine.createObject("Horn");
  b.addComponent<gui::Button>();
  auto& source = b.addComponent<audio::AudioSource>();
  // With this off, the silent check after the first frame holds, and the sound heard later comes
  // from the press.
  source.playOnStart = false;
  auto& horn = b.addComponent<SoundAndDisableScriptButton>();
  horn.audioSource = &source;
  horn.audioClip = clip.path();
  engine.runFrame(kFrame);
  EXPECT_FALSE(source.isPlaying());
  pressButton(b);
  engine.runFrame(kFrame);
  ASSERT_TRUE(source.isPlaying());
  // Six lengths of a clip that does not loop: still sounding, so it was started again.
  bool sawRestart = false;
  // A play position lower than in the frame before is taken as a restart, so `last` is updated on
  // each frame.
  double last = source.time();
  for (int i = 0; i < 18; ++i) {
    engine.runFrame(kFrame);
    if (source.time() < last) sawRestart = true;
    last = source.time();
  }
  EXPECT_TRUE(sawRestart);
  releaseButton(b);
  engine.runFrame(kFrame);
  EXPECT_FALSE(source.isPlaying());
}

TEST(MobileController, TakesTheBikeAndAsksForSixtyFrames) {
  Engine engine;
  // The rate is static and outlives the engine. Starting from -1 shows that the 60 read below was
  // set during the frame, and the last line puts -1 back for the tests that follow.
  input::Application::setTargetFrameRate(-1);
  SceneObject& bikeObject = engine.createObject("Bike");
  auto& bike = bikeObject.addComponent<bike::fisicaBIKES>();
  bike.setEnabled(false);
  auto& mc = bikeObject.addComponent<MobileController>();
  engine.runFrame(kFrame);
  EXPECT_EQ(mc.Controladordamoto.get(), &bike);
  EXPECT_EQ(input::Application::targetFrameRate(), 60);
  EXPECT_FLOAT_EQ(mc.steerSpeed, 1);
  mc.DefinirSensibilidade(2.5f);
  EXPECT_FLOAT_EQ(mc.steerSpeed, 2.5f);
  input::Application::setTargetFrameRate(-1);
}

}  // namespace
