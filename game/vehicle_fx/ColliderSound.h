#pragma once
// A sound and a spray of particles while a trigger volume touches the
// ground: a footpeg or a fallen bike scraping the road. Only colliders
// tagged "Ground" count; a second ground piece met while touching the first
// changes nothing, and leaving any of them ends the contact.
#include <string>

#include "core/audio/AudioSource.h"
#include "core/render/ParticleSystem.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::vehicle_fx {

class ColliderSound : public Component {
 public:
  OPENRIDE_COMPONENT(ColliderSound)

  /// Clip played while touching ground (a sound file under the content folder).
  std::string groundSound;
  /// Effect played while touching ground.
  Ref<render::ParticleSystem> particleSystem;
  /// The audio source on the same object (set-up).
  Ref<audio::AudioSource> audioSource;
  /// A ground contact is in progress.
  bool isTouchingGround = false;

  static constexpr const char* kGroundTag = "Ground";

  template <class F>
  void describe(F& f) {
    f("groundSound", groundSound);
    f("particleSystem", particleSystem);
  }

  void onStart() override;
  void onTriggerBegin(Collider& other) override;
  void onTriggerEnd(Collider& other) override;
};

}  // namespace openride::vehicle_fx
