// The three small sound components: a body at rest, a trigger on the ground, a button.
#include "core/audio/AudioClip.h"
#include "core/physics/Collider.h"
#include "core/scene/SceneObject.h"
#include "game/vehicle_fx/ButtonSound.h"
#include "game/vehicle_fx/ColliderSound.h"
#include "game/vehicle_fx/ObjectSound.h"

namespace openride::vehicle_fx {

void ObjectSound::onStart() {
  requireFields({{"objectAudioSource", objectAudioSource}, {"objectRigidbody", objectRigidbody}});
}

void ObjectSound::onUpdate() {
  const float speed = objectRigidbody->velocity().length();
  // A speed equal to the threshold counts as stopped: with 0.1 set, a speed of 0.1 starts the
  // sound and 0.11 ends it. The flag makes each change act once.
  if (speed <= velocityThreshold && !isObjectStopped) PlayObjectStopSound();
  else if (speed > velocityThreshold && isObjectStopped) StopObjectStopSound();
}

void ObjectSound::PlayObjectStopSound() {
  // Without a source the flag stays false, so a later call can still start the sound.
  if (isObjectStopped || !objectAudioSource) return;
  isObjectStopped = true;
  objectAudioSource->setVolume(objectStopSoundVolume);
  objectAudioSource->play();
}

void ObjectSound::StopObjectStopSound() {
  if (!isObjectStopped) return;
  isObjectStopped = false;
  if (objectAudioSource) objectAudioSource->stop();
}

void ColliderSound::onStart() {
  audioSource = Ref<audio::AudioSource>(object().component<audio::AudioSource>());
  if (!requireFields({{"audioSource", audioSource}})) return;
  // An empty name leaves the source with the clip it already has.
  if (!groundSound.empty()) audioSource->setClip(audio::AudioClips::instance().get(groundSound));
  audioSource->playOnStart = false;
}

void ColliderSound::onTriggerBegin(Collider& other) {
  // Without an audio source the contact is not recorded, and the particles stay off too.
  if (!other.object().hasTag(kGroundTag) || isTouchingGround || !audioSource) return;
  audioSource->play();
  isTouchingGround = true;
  if (particleSystem) particleSystem->play();
}

void ColliderSound::onTriggerEnd(Collider& other) {
  if (!other.object().hasTag(kGroundTag) || !isTouchingGround || !audioSource) return;
  audioSource->stop();
  isTouchingGround = false;
  if (particleSystem) particleSystem->stop();
}

void ButtonSound::playAlone(const Ref<audio::AudioSource>& sound) {
  // The stop comes before the null test, so a button with no release sound still cuts off its
  // press sound.
  if (currentlyPlayingSound) currentlyPlayingSound->stop();
  if (!sound) return;
  sound->play();
  currentlyPlayingSound = sound;
}

}  // namespace openride::vehicle_fx
