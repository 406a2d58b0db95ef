/*
 * Plays one clip on a clock of its own and mirrors it to a device voice when a device exists.
 * play() resets the clock and gets a voice at need, advance() notices the clip's end, and
 * syncVoice() refreshes the voice from params() scaled by the mixer's gain. The playing state is
 * set before a device is looked for, so it does not depend on one.
 */
#include "core/audio/AudioSource.h"

#include <cmath>

#include "core/audio/AudioSystem.h"
#include "core/scene/Transform.h"

namespace openride::audio {

const AudioClipPtr& AudioSource::clip() const {
  if (!clipLoaded_) {
    // Set before the lookup, so a path that yields no clip is not looked up again on later calls.
    clipLoaded_ = true;
    if (!clip_ && !clipPath.empty()) clip_ = AudioClips::instance().get(clipPath);
  }
  return clip_;
}

void AudioSource::setClip(AudioClipPtr c) {
  clip_ = std::move(c);
  clipLoaded_ = true;
  clipPath = clip_ ? clip_->name : std::string();
}

void AudioSource::onStart() {
  if (playOnStart) play();
}

void AudioSource::play() {
  const AudioClipPtr& c = clip();
  time_ = 0;
  paused_ = false;
  playing_ = c && c->length() > 0;
  if (!playing_) return;
  AudioSystem* sys = AudioSystem::find();
  AudioBackend* b = sys ? sys->backend() : nullptr;
  if (!b) return;
  // A voice id belongs to the device that made it, so a different backend needs a new voice.
  if (voice_ < 0 || backend_ != b) {
    voice_ = b->createVoice();
    backend_ = b;
  }
  VoiceParams p = params();
  p.gain *= sys->mixerGain(*this);
  b->setParams(voice_, p);
  b->start(voice_, c, loop, 0);
}

void AudioSource::stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
  if (backend_ && voice_ >= 0) backend_->stop(voice_);
}

void AudioSource::playOnce(const AudioClipPtr& c, float volumeScale) {
  if (!c) return;
  AudioSystem* sys = AudioSystem::find();
  if (!sys || !sys->backend()) return;
  VoiceParams p = params();
  p.gain *= volumeScale * sys->mixerGain(*this);
  sys->backend()->playOnce(c, p);
}

void AudioSource::onDestroy() {
  if (backend_ && voice_ >= 0) backend_->destroyVoice(voice_);
  voice_ = -1;
  backend_ = nullptr;
}

void AudioSource::advance(double dt) {
  if (!playing_ || paused_) return;
  const AudioClipPtr& c = clip();
  double length = c ? c->length() : 0;
  if (length <= 0) {
    playing_ = false;
    return;
  }
  time_ += dt * std::abs(pitch);
  if (time_ < length) return;
  if (loop) {
    // Keeps the overshoot: with a length of 2 s, a position of 2.5 wraps to 0.5, not to 0.
    time_ = std::fmod(time_, length);
  } else {
    playing_ = false;
    time_ = 0;
  }
}

void AudioSource::syncVoice(float mixerGain) {
  if (!backend_ || voice_ < 0) return;
  VoiceParams p = params();
  p.gain *= mixerGain;
  backend_->setParams(voice_, p);
}

VoiceParams AudioSource::params() const {
  VoiceParams p;
  p.gain = volume;
  p.pitch = pitch;
  p.spatial = spatialBlend > 0.5f;
  p.position = transform().position();
  p.minDistance = minDistance;
  p.maxDistance = maxDistance;
  return p;
}

}  // namespace openride::audio
