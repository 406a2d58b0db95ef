#include "game/vehicle_fx/MotoSound.h"

#include "core/math/MathUtil.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"
#include "core/time/Time.h"

namespace openride::vehicle_fx {

void MotoSound::onStart() {
  audioSource = Ref<audio::AudioSource>(object().component<audio::AudioSource>());
  // The bike this sound rides on; a sound placed apart from any bike follows the scene's first one.
  bike::fisicaBIKES* own = componentInParents<bike::fisicaBIKES>();
  Controladordamoto = Ref<bike::fisicaBIKES>(own ? own : Engine::current().findFirst<bike::fisicaBIKES>());
  requireFields({{"audioSource", audioSource}, {"Controladordamoto", Controladordamoto}});
}

void MotoSound::onUpdate() {
  bike::fisicaBIKES& b = *Controladordamoto;
  audio::AudioSource& sound = *audioSource;
  const float f = math::clamp01(Time::delta() * EngineFlow);
  const float gear = static_cast<float>(b.engineSettings.currentGear);
  const float p = sound.pitch, v = sound.volume;
  if (b.rawCustomAccelerationAxis.value() > 0 && !b.isAirborne) {
    const float speed = b.rb ? b.rb->velocity().length() : 0.0f;
    const float target = engineRPM.evaluate(b.engineSettings.gearRatio + gear * 0.1f) + 1 + speed * 0.05f;
    sound.setPitch(prevPitch + (target - prevPitch) * f);
    sound.setVolume(v + (1 - v) * f);
    prevPitch = sound.pitch;
  } else {
    // In the air the engine revs freely; on the ground it settles to its idle for the gear.
    const float target = b.isAirborne ? gear * 0.2f + 1.5f + engineRPM.evaluate(1) : gear * 0.2f + 1;
    sound.setPitch(p + (target - p) * f);
    sound.setVolume(v + (0.5f - v) * f);
  }
}

}  // namespace openride::vehicle_fx
