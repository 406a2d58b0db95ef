#include "core/audio/AudioSystem.h"

#include "core/audio/AudioListener.h"
#include "core/audio/AudioMixer.h"
#include "core/audio/AudioSource.h"
#include "core/scene/Engine.h"

namespace openride::audio {

AudioSystem::AudioSystem(Engine& engine, AudioBackend* backend) : engine_(engine), backend_(backend) {
  engine_.setService<AudioSystem>(this);
  hook_ = engine_.addHook(Stage::Audio, [this](float) { step(engine_.time().unscaledDelta()); });
}

AudioSystem::~AudioSystem() {
  engine_.removeHook(hook_);
  // The device goes with us; sources that outlive it (the engine ends after the
  // window) must not reach for its voices when they are destroyed.
  for (AudioSource* s : engine_.findAll<AudioSource>(true)) s->detachVoice();
  if (engine_.service<AudioSystem>() == this) engine_.setService<AudioSystem>(nullptr);
}

AudioSystem* AudioSystem::find() { return Engine::hasCurrent() ? Engine::current().service<AudioSystem>() : nullptr; }

float AudioSystem::mixerGain(const AudioSource& source) const {
  AudioMixer* mixer = engine_.findFirst<AudioMixer>();
  if (!mixer) return 1;
  return mixer->gain(source.mixerGroup.empty() ? "Master" : source.mixerGroup);
}

void AudioSystem::step(double dt) {
  // Sounds are heard in real time: a paused game (time scale 0) still plays its menu sounds.
  for (AudioSource* s : engine_.findAll<AudioSource>()) {
    s->advance(dt);
    if (backend_ && s->isPlaying()) s->syncVoice(mixerGain(*s));
  }
  if (!backend_) return;
  if (AudioListener* l = engine_.findFirst<AudioListener>()) {
    const Transform& t = l->transform();
    backend_->setListener(t.position(), t.forward(), t.up());
  }
}

}  // namespace openride::audio
