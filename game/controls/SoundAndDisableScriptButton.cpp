/*
 * The pointer callbacks only set isPressed; each update compares it with whether the source is
 * playing and starts or stops the sound to match.
 */
#include "game/controls/SoundAndDisableScriptButton.h"

namespace openride::controls {

void SoundAndDisableScriptButton::onCreate() {
  pointer_.listen(*this, &SoundAndDisableScriptButton::OnPointerDown, &SoundAndDisableScriptButton::OnPointerUp);
}

void SoundAndDisableScriptButton::onStart() {
  if (!pointer_.listening()) {
    pointer_.listen(*this, &SoundAndDisableScriptButton::OnPointerDown, &SoundAndDisableScriptButton::OnPointerUp);
  }
  requireFields({{"audioSource", audioSource}});
}

void SoundAndDisableScriptButton::onUpdate() {
  audio::AudioSource* source = &*audioSource;
  if (isPressed && !source->isPlaying()) {
    // Set on every start, so a changed audioClip is heard from the next start on.
    source->setClip(audio::AudioClips::instance().get(audioClip));
    source->play();
  } else if (!isPressed && source->isPlaying()) {
    source->stop();
  }
}

}  // namespace openride::controls
