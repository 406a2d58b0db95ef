#pragma once
// A sound that plays while a body stands still and stops when it moves
// again: a bike ticking over at rest, a crate settling.
#include "core/audio/AudioSource.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::vehicle_fx {

class ObjectSound : public Component {
 public:
  OPENRIDE_COMPONENT(ObjectSound)

  /// Sound played while stopped.
  Ref<audio::AudioSource> objectAudioSource;
  /// Body whose speed is watched.
  Ref<physics::RigidBody> objectRigidbody;
  /// Speed (m/s) at or below which the body counts as stopped.
  float velocityThreshold = 0.1f;
  /// Volume the sound starts at.
  float objectStopSoundVolume = 0.5f;
  /// The body counts as stopped and the sound was started.
  bool isObjectStopped = false;

  template <class F>
  void describe(F& f) {
    f("objectAudioSource", objectAudioSource);
    f("objectRigidbody", objectRigidbody);
    f("velocityThreshold", velocityThreshold);
    f("objectStopSoundVolume", objectStopSoundVolume);
  }

  void onStart() override;
  void onUpdate() override;
  void PlayObjectStopSound();
  void StopObjectStopSound();
};

}  // namespace openride::vehicle_fx
