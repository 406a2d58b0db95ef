// Mixer decibels, sources' play state over time without a device, and WAV reading.
#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/audio/AudioMixer.h"
#include "core/audio/AudioSource.h"
#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/TempFolder.h"

namespace openride {
namespace {

// A RIFF/WAVE file with one format and one data chunk.
std::vector<std::uint8_t> wav(int format, int channels, int rate, int bits, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  // Shifting the bytes out lowest first gives WAV's little-endian order whatever the machine's own
  // order is.
  auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i))); };
  auto put16 = [&](std::uint16_t v) { out.push_back(std::uint8_t(v)); out.push_back(std::uint8_t(v >> 8)); };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36. Two data bytes give 38, in a file of 46.
  put32(static_cast<std::uint32_t>(36 + data.size()));
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(static_cast<std::uint16_t>(format));
  put16(static_cast<std::uint16_t>(channels));
  put32(static_cast<std::uint32_t>(rate));
  put32(static_cast<std::uint32_t>(rate * channels * bits / 8));
  // Bytes per frame, in whole numbers: 16-bit stereo gives 4, while the 4-bit mono case below
  // gives 0.
  put16(static_cast<std::uint16_t>(channels * bits / 8));
  put16(static_cast<std::uint16_t>(bits));
  tag("data");
  put32(static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

audio::AudioClipPtr silence(double seconds, int rate = 8000) {
  auto c = std::make_shared<audio::AudioClip>();
  c->name = "silence";
  c->sampleRate = rate;
  // Half a second at 8000 Hz becomes 4000 zero samples; play state depends on length alone, so
  // their content does not matter.
  c->samples.assign(static_cast<std::size_t>(seconds * rate), 0);
  return c;
}

TEST(AudioMixerTest, DecibelsToGain) {
  struct Case {
    float db, gain;
  };
  // Gain is 10^(dB/20), so -20 gives 0.1 and 20 gives 10. From -80 down the expected gain is plain
  // zero, not the tiny value of the formula.
  const Case cases[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {-40, 0.01f}, {20, 10}, {-80, 0}, {-200, 0}};
  for (const Case& c : cases) EXPECT_NEAR(audio::AudioMixer::decibelsToGain(c.db), c.gain, 1e-4) << c.db << " dB";
}

TEST(AudioMixerTest, ExposedParametersSetTheirGroupClampedAndNestedGroupsMultiply) {
  Engine engine;
  audio::AudioMixer& m = engine.createObject("Mixer").addComponent<audio::AudioMixer>();
  // Each entry is name, parent, decibels and exposed parameter. With Volume at -20, Horn comes to
  // 0.1 x 0.5 x 1 = 0.05.
  m.groups = {{"Master", "", 0, "Volume"}, {"Engine", "Master", -6.0206f, ""}, {"Horn", "Engine", 0, "HornVolume"}};
  EXPECT_TRUE(m.setFloat("Volume", -20).ok());
  ASSERT_TRUE(m.getFloat("Volume").ok());
  // Compared exactly, because the parameter reads back as decibels and not as a value converted
  // from the gain.
  EXPECT_EQ(m.getFloat("Volume").value(), -20);
  EXPECT_NEAR(m.gain("Master"), 0.1f, 1e-5);
  EXPECT_NEAR(m.gain("Horn"), 0.05f, 1e-5) << "master x engine x horn";

  m.setFloat("Volume", 35);
  EXPECT_EQ(m.getFloat("Volume").valueOr(0), 20) << "boost is capped at +20 dB";
  m.setFloat("Volume", -500);
  EXPECT_EQ(m.getFloat("Volume").valueOr(0), -80);
  EXPECT_EQ(m.gain("Horn"), 0) << "at -80 dB the whole chain is silent";

  EXPECT_EQ(m.setFloat("volume", 0).message(), "audio mixer: no exposed parameter `volume`")
      << "parameter names are exact";
  EXPECT_FALSE(m.getFloat("volume").ok());
  // An unknown group is neutral: it multiplies by 1 and does not silence anything.
  EXPECT_EQ(m.gain("NoSuchGroup"), 1);

  m.groups = {{"A", "B", -20, ""}, {"B", "A", 0, ""}};  // a loop in the file: must not hang
  EXPECT_GE(m.gain("A"), 0);
}

TEST(AudioSourceTest, PlayStateFollowsRealTimeWithoutADevice) {
  Engine engine;
  auto platform = installHeadless(engine);
  audio::AudioSource& s = engine.createObject("Horn").addComponent<audio::AudioSource>();
  // Turned off so that the first frame leaves the source silent and play() is what starts it.
  s.playOnStart = false;
  s.setClip(silence(0.5));
  engine.runFrame(0.1f);
  EXPECT_FALSE(s.isPlaying());

  s.play();
  EXPECT_TRUE(s.isPlaying());
  // 0.4 s is short of the 0.5 s clip, and the next two frames make it 0.6. Neither check falls on
  // the exact end, where float rounding could decide.
  engine.runFrames(4, 0.1f);
  EXPECT_TRUE(s.isPlaying());
  engine.runFrames(2, 0.1f);
  EXPECT_FALSE(s.isPlaying()) << "a half-second clip has ended after 0.6 s";

  s.pitch = 2;  // twice as fast: done in half the time
  s.play();
  // At pitch 2 the clip lasts 0.25 s, so three frames, 0.3 s, are past its end.
  engine.runFrames(3, 0.1f);
  EXPECT_FALSE(s.isPlaying());

  s.pitch = 1;
  s.loop = true;
  s.play();
  // 1.2 s over a 0.5 s loop is two full rounds and 0.2 s of the third, the position expected
  // below.
  engine.runFrames(12, 0.1f);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.2, 1e-3);

  // A paused game (time scale 0) still plays its sounds.
  engine.time().setScale(0);
  // About 0.2 s here, so one more frame reaches 0.3 without wrapping and plain addition holds.
  double before = s.time();
  engine.runFrame(0.1f);
  EXPECT_NEAR(s.time(), before + 0.1, 1e-3);
  engine.time().setScale(1);

  s.object().setActive(false);
  EXPECT_FALSE(s.isPlaying()) << "hiding the object stops its sound";
  s.object().setActive(true);
  // The object is active again by now, which leaves the missing clip as the only reason for play()
  // to do nothing.
  s.setClip(nullptr);
  s.play();
  EXPECT_FALSE(s.isPlaying()) << "nothing to play";
}

TEST(AudioClipTest, ReadsTheCommonEncodings) {
  struct Case {
    const char* what;
    int format, channels, bits;
    std::vector<std::uint8_t> data;
    std::vector<std::int16_t> expected;
  };
  std::uint8_t f[8];
  // 0.5 x 32767 is 16383.5 and drops to 16383. -1.5 is clamped to -1 first, which gives -32767 and
  // not -32768.
  float half = 0.5f, minus = -1.5f;
  std::memcpy(f, &half, 4);
  std::memcpy(f + 4, &minus, 4);
  // 8-bit samples are centred on 128, so 255 becomes 127 x 256. 24-bit ones keep their upper two
  // bytes: 00 00 80 reads as 0x8000, which is -32768. Stereo stays interleaved, left then right.
  const Case cases[] = {
      {"8-bit unsigned", 1, 1, 8, {128, 255, 0}, {0, 127 << 8, -32768}},
      {"16-bit stereo", 1, 2, 16, {0x01, 0x00, 0xFF, 0xFF}, {1, -1}},
      {"24-bit", 1, 1, 24, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F}, {-32768, 32767}},
      {"32-bit float, clamped", 3, 1, 32, std::vector<std::uint8_t>(f, f + 8), {16383, -32767}},
  };
  for (const Case& c : cases) {
    auto r = audio::AudioClip::fromWav(wav(c.format, c.channels, 22050, c.bits, c.data), c.what);
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.error().message;
    EXPECT_EQ(r.value().channels, c.channels);
    EXPECT_EQ(r.value().sampleRate, 22050);
    EXPECT_EQ(r.value().samples, c.expected) << c.what;
  }
  // 16000 bytes at two bytes a sample are 8000 samples, one second at 8000 Hz.
  auto one = audio::AudioClip::fromWav(wav(1, 1, 8000, 16, std::vector<std::uint8_t>(16000, 0)), "1s");
  ASSERT_TRUE(one.ok());
  EXPECT_DOUBLE_EQ(one.value().length(), 1.0);
}

TEST(AudioClipTest, RefusesBrokenFilesWithAReason) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  std::vector<std::uint8_t> noData = wav(1, 1, 8000, 16, {});
  // 12 bytes of RIFF header and 24 of format chunk remain; the data chunk's own header is cut
  // away.
  noData.resize(36);  // format chunk only
  std::vector<std::uint8_t> hugeChunk = wav(1, 1, 8000, 16, {1, 2});
  // Bytes 16 and 17 are the low half of the format chunk's size, which goes from 16 to 65535 in a
  // 46-byte file.
  hugeChunk[16] = 0xFF;  // the format chunk claims more than the file holds
  hugeChunk[17] = 0xFF;
  const Case cases[] = {
      {{'R', 'I', 'F', 'F'}, "not a WAV file"},
      {noData, "no data chunk"},
      {wav(1, 6, 8000, 16, {0, 0}), "only mono and stereo"},
      {wav(2, 1, 8000, 4, {0, 0}), "unsupported encoding"},
      {wav(1, 1, 10, 16, {0, 0}), "sample rate 10"},
      {hugeChunk, "cut short"},
  };
  for (const Case& c : cases) {
    auto r = audio::AudioClip::fromWav(c.bytes, "bad.wav");
    ASSERT_FALSE(r.ok()) << c.reason;
    EXPECT_THAT(r.error().message, ::testing::HasSubstr(c.reason));
    // The name passed to fromWav leads the message, so a log line tells which file was refused.
    EXPECT_THAT(r.error().message, ::testing::StartsWith("bad.wav: "));
  }
}

TEST(AudioClipTest, SourceLoadsItsClipFromTheContentFolder) {
  const test::TempFolder folder("audio");
  const std::filesystem::path dir = folder.root();
  std::filesystem::create_directories(dir / "sounds");
  auto bytes = wav(1, 1, 8000, 16, std::vector<std::uint8_t>(8000, 0));  // half a second
  // The stream is a temporary: it closes at the end of this statement, so the file is complete
  // before the engine reads it.
  std::ofstream(dir / "sounds" / "horn.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The clip store is shared by the whole process, so the root is set before the frame that loads
  // the clip and put back at the end.
  audio::AudioClips::instance().setContentRoot(dir.string());
  Engine engine;
  auto platform = installHeadless(engine);
  audio::AudioSource& s = engine.createObject("Horn").addComponent<audio::AudioSource>();
  s.clipPath = "sounds/horn.wav";
  engine.runFrame(0.1f);  // plays on start
  ASSERT_TRUE(s.clip());
  EXPECT_DOUBLE_EQ(s.clip()->length(), 0.5);
  EXPECT_TRUE(s.isPlaying());
  audio::AudioClips::instance().setContentRoot("content");
}

}  // namespace
}  // namespace openride
