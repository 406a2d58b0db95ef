#pragma once
// A sound player on an object. It keeps its own play position, advanced with
// real time by the audio system, so whether it is playing is the same with a
// sound device or without one (headless runs).
#include <string>

#include "core/audio/AudioBackend.h"
#include "core/audio/AudioClip.h"
#include "core/scene/Component.h"

namespace openride::audio {

class AudioSource : public Component {
 public:
  OPENRIDE_COMPONENT(AudioSource)

  /// WAV file under the content folder.
  std::string clipPath;
  /// 0..1.
  float volume = 1;
  /// Playback speed factor (1 normal; 2 an octave up and twice as fast).
  float pitch = 1;
  bool loop = false;
  /// Starts when the scene starts.
  bool playOnStart = true;
  /// 0 heard the same everywhere, 1 placed at the object (above 0.5 counts as placed).
  float spatialBlend = 0;
  /// Full volume inside this distance, fading to nothing at maxDistance (metres).
  float minDistance = 1;
  float maxDistance = 500;
  /// Mixer group of the scene's first mixer; empty for "Master".
  std::string mixerGroup;

  template <class F>
  void describe(F& f) {
    f("clip", clipPath);
    f("volume", volume);
    f("pitch", pitch);
    f("loop", loop);
    f("playOnStart", playOnStart);
    f("spatialBlend", spatialBlend);
    f("minDistance", minDistance);
    f("maxDistance", maxDistance);
    f("mixerGroup", mixerGroup);
  }

  const AudioClipPtr& clip() const;
  void setClip(AudioClipPtr c);
  void setVolume(float v) { volume = v < 0 ? 0 : (v > 1 ? 1 : v); }
  void setPitch(float p) { pitch = p; }

  void play();
  void stop();
  void pause() { paused_ = playing_; }
  /// Plays `c` once over whatever is playing, at `volumeScale` of the volume.
  void playOnce(const AudioClipPtr& c, float volumeScale = 1);
  /// Playing and not paused; one-shots don't count.
  bool isPlaying() const { return playing_ && !paused_; }
  /// Seconds into the clip.
  double time() const { return time_; }
  /// The device's voice for this source (-1 before it first plays on a device).
  AudioBackend::VoiceId voice() const { return voice_; }

  void onStart() override;
  void onDisable() override { stop(); }
  void onDestroy() override;

  /// Moves the play position on by `dt` seconds of real time (the audio system's step).
  void advance(double dt);
  /// What the device should play this source with (before the mixer).
  VoiceParams params() const;
  /// Hands this frame's position and gain to the device's voice.
  void syncVoice(float mixerGain);
  /// Forgets the device's voice without touching the device (it is going away).
  void detachVoice() {
    voice_ = -1;
    backend_ = nullptr;
  }

 private:
  mutable AudioClipPtr clip_;
  mutable bool clipLoaded_ = false;
  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0;
  AudioBackend::VoiceId voice_ = -1;
  AudioBackend* backend_ = nullptr;  // the device the voice lives on
};

}  // namespace openride::audio
