// Sources on a real OpenAL device (OpenAL Soft's null output when no sound card is present).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/audio/AudioMixer.h"
#include "core/audio/AudioSource.h"
#include "core/audio/AudioSystem.h"
#include "core/scene/Engine.h"
#include "platform/openal/OpenAlBackend.h"

namespace openride {
namespace {

// Plays generated clips on an OpenAL device and reads the voices' state back from the backend. An
// AudioSource reaches the device through the AudioSystem, which is built on the engine and the
// backend and carries mixer changes to the voices as frames run; one-shots go straight to the
// backend. The audio system must be gone before the backend is closed, while sources may outlive
// both.
audio::AudioClipPtr tone(double seconds) {
  auto c = std::make_shared<audio::AudioClip>();
  c->name = "tone";
  c->sampleRate = 22050;
  c->samples.resize(static_cast<std::size_t>(seconds * c->sampleRate));
  // A sawtooth of 50 samples, 441 Hz at this rate, rising from -10000 to 9600. The sum is unsigned
  // and wraps for the first 25 steps; the cast to 16 bits brings the negative values back.
  for (std::size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = static_cast<std::int16_t>((i % 50) * 400 - 10000);
  return c;
}

class OpenAlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A machine without a sound card still mixes through the null output.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The driver has to be chosen before this call; a value already set in the environment is
    // kept.
    backend = OpenAlBackend::open();
    if (!backend) GTEST_SKIP() << "no OpenAL device can be opened here";
  }
  std::unique_ptr<OpenAlBackend> backend;
};

TEST_F(OpenAlTest, SourcesPlayWithTheMixerGainAndEnd) {
  Engine engine;
  audio::AudioSystem audio(engine, backend.get());
  audio::AudioMixer& mixer = engine.createObject("Mixer").addComponent<audio::AudioMixer>();
  mixer.setFloat("Volume", -20);
  audio::AudioSource& s = engine.createObject("Engine").addComponent<audio::AudioSource>();
  s.playOnStart = false;
  s.setClip(tone(0.3));
  s.volume = 0.5f;
  s.pitch = 1.5f;
  // At pitch 1.5 the 0.3 s tone lasts only 0.2 s, so looping keeps the voice alive for the checks.
  s.loop = true;
  s.spatialBlend = 1;
  s.play();
  engine.runFrame(0.02f);
  ASSERT_GE(s.voice(), 0);
  EXPECT_TRUE(backend->voicePlaying(s.voice()));
  // -20 dB is a factor of 10^(-20/20) = 0.1, and 0.5 × 0.1 = 0.05.
  EXPECT_NEAR(backend->voiceGain(s.voice()), 0.05f, 1e-4) << "volume 0.5 at -20 dB";
  EXPECT_NEAR(backend->voicePitch(s.voice()), 1.5f, 1e-4);

  mixer.setFloat("Volume", -80);
  engine.runFrame(0.02f);
  // By the formula -80 dB would leave 0.00005; the exact 0 shows that this level counts as
  // silence.
  EXPECT_EQ(backend->voiceGain(s.voice()), 0) << "the mixer's change reaches a sound already playing";
  s.stop();
  EXPECT_FALSE(backend->voicePlaying(s.voice()));
}

TEST_F(OpenAlTest, SourcesOutliveTheDeviceSafely) {
  // The window (audio system and device) closes before the engine ends.
  Engine engine;
  audio::AudioSource* s = nullptr;
  {
    audio::AudioSystem audio(engine, backend.get());
    s = &engine.createObject("Horn").addComponent<audio::AudioSource>();
    s->setClip(tone(1));
    s->play();
    ASSERT_GE(s->voice(), 0);
  }
  backend.reset();
  EXPECT_EQ(s->voice(), -1);
  engine.destroy(s->object());
  engine.runFrame(0.02f);  // onDestroy must not touch the closed device
}

TEST_F(OpenAlTest, OneShotsEndOnTheirOwnAndAreReaped) {
  backend->playOnce(tone(0.1), {});
  backend->playOnce(tone(0.1), {});
  EXPECT_EQ(backend->oneShotsPlaying(), 2u);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (backend->oneShotsPlaying() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(backend->oneShotsPlaying(), 0u);
  // Each tone lasts 5 s, so none ends by itself during the loop: of 40 started, the 8 oldest are
  // dropped.
  for (int i = 0; i < 40; ++i) backend->playOnce(tone(5), {});
  EXPECT_EQ(backend->oneShotsPlaying(), 32u) << "the oldest make room beyond the cap";
}

}  // namespace
}  // namespace openride
