#pragma once
// The sound device through OpenAL: a buffer per clip, a source per voice,
// short-lived sources for one-shots.
#include <AL/al.h>
#include <AL/alc.h>

#include <map>
#include <memory>
#include <vector>

#include "core/audio/AudioBackend.h"

namespace openride {

class OpenAlBackend : public audio::AudioBackend {
 public:
  /// Opens the default device; null (logged) when there is none.
  static std::unique_ptr<OpenAlBackend> open();
  ~OpenAlBackend() override;
  OpenAlBackend(const OpenAlBackend&) = delete;
  OpenAlBackend& operator=(const OpenAlBackend&) = delete;

  VoiceId createVoice() override;
  void destroyVoice(VoiceId voice) override;
  void start(VoiceId voice, const audio::AudioClipPtr& clip, bool loop, double offset) override;
  void stop(VoiceId voice) override;
  void setParams(VoiceId voice, const audio::VoiceParams& params) override;
  void playOnce(const audio::AudioClipPtr& clip, const audio::VoiceParams& params) override;
  void setListener(const Vec3& position, const Vec3& forward, const Vec3& up) override;
  /// Sources of one-shots still sounding.
  std::size_t oneShotsPlaying();
  /// What the device holds for a voice: playing, and its gain and pitch.
  bool voicePlaying(VoiceId voice) const;
  float voiceGain(VoiceId voice) const;
  float voicePitch(VoiceId voice) const;

 private:
  OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  ALuint buffer(const audio::AudioClipPtr& clip);
  static void apply(ALuint source, const audio::VoiceParams& p);

  ALCdevice* device_;
  ALCcontext* context_;
  struct Buffer {
    audio::AudioClipPtr clip;  // keeps the samples' owner alive while AL holds the buffer
    ALuint id = 0;
  };
  std::map<const audio::AudioClip*, Buffer> buffers_;
  std::map<VoiceId, ALuint> voices_;
  std::vector<ALuint> oneShots_;
  VoiceId nextVoice_ = 1;
};

}  // namespace openride
