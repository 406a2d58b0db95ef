/*
 * Converts WAV bytes to 16-bit samples and caches the resulting clips by path. Parsing first walks
 * the chunks to gather the format and the data range, then validates them, so either chunk may
 * come first; samples are converted last. A cache lookup is a linear scan, and only a miss touches
 * the disk.
 */
#include "core/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "core/log/Log.h"

namespace openride::audio {

namespace {
// The top byte is made unsigned before its shift, because 0x80 or more shifted by 24 does not fit
// a signed int.
std::uint32_t u32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

Result<AudioClip> AudioClip::fromWav(const std::vector<std::uint8_t>& b, const std::string& name) {
  auto fail = [&](const std::string& why) { return Result<AudioClip>::failure("audio", name + ": " + why); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    return fail("not a WAV file (no RIFF/WAVE header)");
  }
  int format = 0, channels = 0, rate = 0, bits = 0;
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  std::size_t pos = 12;
  while (pos + 8 <= b.size()) {
    std::uint32_t size = u32(&b[pos + 4]);
    const std::uint8_t* body = &b[pos + 8];
    std::size_t available = b.size() - (pos + 8);
    if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
      if (size < 16 || size > available) return fail("format chunk is cut short");
      format = u16(body);
      channels = u16(body + 2);
      rate = static_cast<int>(u32(body + 4));
      bits = u16(body + 14);
      // The field occupies bytes 24 and 25 of the chunk, hence the minimum size of 26.
      if (format == 0xFFFE && size >= 26) format = u16(body + 24);  // extensible: the sub-format's first field
    } else if (std::memcmp(&b[pos], "data", 4) == 0) {
      data = body;
      dataSize = size > available ? available : size;  // a truncated file keeps what it has
    }
    // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
    pos += 8 + static_cast<std::size_t>(size) + (size & 1);
    if (pos < 8) break;  // overflow guard on absurd sizes
  }
  if (!format) return fail("no format chunk");
  if (!data) return fail("no data chunk");
  if (channels < 1 || channels > 2) return fail("only mono and stereo are supported, got " + std::to_string(channels) + " channels");
  if (rate < 1000 || rate > 384000) return fail("sample rate " + std::to_string(rate) + " is out of range");
  bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  bool flt = format == 3 && bits == 32;
  if (!pcm && !flt) return fail("unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)");

  AudioClip clip;
  clip.name = name;
  clip.channels = channels;
  clip.sampleRate = rate;
  std::size_t width = static_cast<std::size_t>(bits / 8);
  std::size_t count = dataSize / width;
  // Drops an incomplete last frame: 7 bytes of 16-bit stereo hold 3 whole samples, trimmed to 2.
  count -= count % static_cast<std::size_t>(channels);
  clip.samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* s = data + i * width;
    std::int32_t v = 0;
    if (flt) {
      float f;
      std::memcpy(&f, s, 4);
      // Clamped before scaling so that loud input saturates at 32767 or -32767 instead of wrapping
      // in the 16-bit cast.
      f = f > 1 ? 1 : (f < -1 ? -1 : f);
      v = static_cast<std::int32_t>(f * 32767.f);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned around 128: 0 becomes -32768 and 255 becomes 32512.
      v = (static_cast<std::int32_t>(s[0]) - 128) << 8;
    } else if (bits == 16) {
      v = static_cast<std::int16_t>(u16(s));
    } else if (bits == 24) {
      // Placing the three bytes at the top of the word lets the right shift carry the sign while
      // dropping the lowest byte.
      v = static_cast<std::int32_t>((s[0] << 8) | (s[1] << 16) | (std::uint32_t(s[2]) << 24)) >> 16;
    } else {
      v = static_cast<std::int32_t>(u32(s)) >> 16;
    }
    clip.samples[i] = static_cast<std::int16_t>(v);
  }
  return clip;
}

AudioClips& AudioClips::instance() {
  static AudioClips clips;
  return clips;
}

AudioClipPtr AudioClips::get(const std::string& path) {
  for (const Entry& e : entries_) {
    if (e.path == path) return e.clip;
  }
  AudioClipPtr clip;
  std::string file = !path.empty() && path[0] == '/' ? path : root_ + "/" + path;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::error("audio: cannot read ", file);
  } else {
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Result<AudioClip> parsed = AudioClip::fromWav(bytes, file);
    if (parsed) clip = std::make_shared<AudioClip>(std::move(parsed.value()));
    else log::error("audio: ", parsed.error().message);
  }
  // Stored even when null, so a failed file is neither read nor logged again. The key is the path
  // as requested, so changing the content root later does not affect entries already here.
  entries_.push_back({path, clip});
  return clip;
}

}  // namespace openride::audio
