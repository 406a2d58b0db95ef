#pragma once
// A sound in memory: 16-bit samples, interleaved when stereo. WAV files
// (RIFF, PCM 8/16/24/32-bit or 32-bit float, mono or stereo) load into it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/time/Result.h"

namespace openride::audio {

struct AudioClip {
  std::string name;
  int channels = 1;
  int sampleRate = 44100;
  std::vector<std::int16_t> samples;

  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  /// Seconds at normal pitch.
  double length() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0; }

  /// Parses a WAV file's bytes; `name` is used in messages.
  static Result<AudioClip> fromWav(const std::vector<std::uint8_t>& bytes, const std::string& name);
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// Clips by file path (relative ones under the content folder), loaded once.
class AudioClips {
 public:
  static AudioClips& instance();
  /// Null (logged once) when the file is missing or not a WAV file we read.
  AudioClipPtr get(const std::string& path);
  void setContentRoot(std::string root) { root_ = std::move(root); }

 private:
  struct Entry {
    std::string path;
    AudioClipPtr clip;
  };
  std::vector<Entry> entries_;
  std::string root_ = "content";
};

}  // namespace openride::audio
