#pragma once
// The bike's engine voice from the rider's buttons: accelerating while the
// throttle (or the wheelie button) is held, slowing down when it is let go,
// the rev-cut burst while the cut is held, and idle when none of those plays.
// The owner replicates its button state, and every copy plays its own sources
// from it, so everyone hears the same engine.
#include "core/audio/AudioSource.h"
#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/scene/Handle.h"
#include "game/controls/MobileButtonHandler.h"
#include "game/rider/CairdaBAKES.h"

namespace openride::vehicle_fx {

class AudioSystem : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(AudioSystem)

  /// Accelerating, slowing-down, idle and rev-cut sounds.
  Ref<audio::AudioSource> acelerando;
  Ref<audio::AudioSource> reduzindo;
  Ref<audio::AudioSource> parado;
  Ref<audio::AudioSource> corte;
  /// Throttle, cut and wheelie buttons of the rider's screen (owner only).
  Ref<controls::MobileButtonHandler> forwardBtn;
  Ref<controls::MobileButtonHandler> corteBtn;
  Ref<controls::MobileButtonHandler> wheelieBtn;

  /// Throttle held.
  net::Replicated<bool> isFPressed{this, false};
  /// Cut held.
  net::Replicated<bool> isCPressed{this, false};
  /// On the owner's copy none of the accelerating, slowing-down and cut sounds plays: idle wanted.
  net::Replicated<bool> temp{this, false};

  /// Crash component on the object or its nearest ancestor (set-up); silent while the rider is off.
  Ref<rider::CairdaBAKES> mt;

  /// Names of the rider's screen buttons taken when `forwardBtn`, `corteBtn` or `wheelieBtn` is not set.
  static constexpr const char* kThrottleButton = "Throttle";
  static constexpr const char* kCutButton = "RevCut";
  static constexpr const char* kWheelieButton = "Wheelie";

  // Declared by the first authors and used by no operation.
  Ref<SceneObject> escapamentoScript;
  float countTime = 0;

  template <class F>
  void describe(F& f) {
    f("acelerando", acelerando);
    f("reduzindo", reduzindo);
    f("parado", parado);
    f("corte", corte);
    f("forwardBtn", forwardBtn);
    f("corteBtn", corteBtn);
    f("wheelieBtn", wheelieBtn);
    f("isFPressed", isFPressed);
    f("isCPressed", isCPressed);
    f("temp", temp);
  }

  void onStart() override;
  void onUpdate() override;

 private:
  void readButtons();
  void followThrottle();
  void followCut();
  void followIdle();
  /// The crash component's `dislodged`: the engine falls silent while the rider is off the bike.
  bool riderThrownOff() const;
};

}  // namespace openride::vehicle_fx
