#pragma once
// One engine sound that follows the bike: its pitch climbs with the gear,
// the gear ratio and the speed while the throttle is open, heads higher in
// the air, and falls back to a gear-dependent idle when the throttle is
// released; the volume eases to full on the throttle and to half otherwise.
#include "core/audio/AudioMixer.h"
#include "core/audio/AudioSource.h"
#include "core/math/Curve.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::vehicle_fx {

class MotoSound : public Component {
 public:
  OPENRIDE_COMPONENT(MotoSound)

  /// First audio source on the same object (set-up).
  Ref<audio::AudioSource> audioSource;
  /// Not read.
  Ref<audio::AudioMixer> mixer;
  /// The bike controller this sound sits on or under, else the first of the scene (set-up): in a room
  /// every bike's note follows its own bike.
  Ref<bike::fisicaBIKES> Controladordamoto;
  /// Pitch contribution against the gear position (gear ratio + gear x 0.1).
  Curve engineRPM;
  /// Pitch after the last throttle frame.
  float prevPitch = 0;
  /// Rate of the pitch and volume blends (per second).
  float EngineFlow = 1;

  template <class F>
  void describe(F& f) {
    f("mixer", mixer);
    f("engineRPM", engineRPM);
    f("EngineFlow", EngineFlow);
  }

  void onStart() override;
  void onUpdate() override;
};

}  // namespace openride::vehicle_fx
