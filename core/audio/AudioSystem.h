#pragma once
// Runs the sound of a scene in the Audio stage: moves every source's play
// position, applies the mixer and hands positions and gains to the device.
// Without a device (headless) the same bookkeeping runs and nothing sounds.
#include "core/audio/AudioBackend.h"

namespace openride {
class Engine;
}  // namespace openride

namespace openride::audio {

class AudioSource;

class AudioSystem {
 public:
  /// Registers as the engine's AudioSystem service; `backend` may be null.
  AudioSystem(Engine& engine, AudioBackend* backend);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem* find();
  AudioBackend* backend() const { return backend_; }
  void setBackend(AudioBackend* backend) { backend_ = backend; }
  /// One step of `dt` seconds of real time (what the Audio stage runs).
  void step(double dt);
  /// Linear gain of a source's mixer group.
  float mixerGain(const AudioSource& source) const;

 private:
  Engine& engine_;
  AudioBackend* backend_;
  int hook_ = 0;
};

}  // namespace openride::audio
