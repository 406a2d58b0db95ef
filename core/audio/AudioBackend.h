#pragma once
// What the audio system asks of a sound device. Voices are the device's
// playing sounds, one per audio source; one-shots play on voices of their own.
#include "core/audio/AudioClip.h"
#include "core/math/Vec3.h"

namespace openride::audio {

struct VoiceParams {
  float gain = 1;         // linear, mixer included
  float pitch = 1;        // playback speed factor
  bool spatial = false;   // positioned in the world (attenuated and panned) or flat
  Vec3 position;          // world, metres
  float minDistance = 1;  // full volume inside this distance (metres)
  float maxDistance = 500;
};

class AudioBackend {
 public:
  using VoiceId = int;
  virtual ~AudioBackend() = default;

  virtual VoiceId createVoice() = 0;
  virtual void destroyVoice(VoiceId voice) = 0;
  /// Starts `clip` on the voice `offset` seconds in.
  virtual void start(VoiceId voice, const AudioClipPtr& clip, bool loop, double offset) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual void setParams(VoiceId voice, const VoiceParams& params) = 0;
  virtual void playOnce(const AudioClipPtr& clip, const VoiceParams& params) = 0;
  virtual void setListener(const Vec3& position, const Vec3& forward, const Vec3& up) = 0;
};

}  // namespace openride::audio
