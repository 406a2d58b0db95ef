#pragma once
// What binds the exhaust's heat to the rev cut on a bike: every frame the
// bike's replicated cut flag is held the exhaust heats, and it cools the
// frame the flag drops. It reads the replicated flag, so every copy of the
// bike glows with its owner's cut.
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "game/vehicle_fx/AudioSystem.h"
#include "game/vehicle_fx/corteEscapamento.h"

namespace openride::vehicle_fx {

class CutHeatsExhaust : public Component {
 public:
  OPENRIDE_COMPONENT(CutHeatsExhaust)

  /// The exhaust on the same object (set-up).
  Ref<corteEscapamento> exhaust;
  /// The bike's engine sounds, which carry the cut flag (set-up: on this object or above it).
  Ref<AudioSystem> engine;

  template <class F>
  void describe(F&) {}

  void onStart() override;
  void onUpdate() override;

 private:
  bool wasCut_ = false;
};

}  // namespace openride::vehicle_fx
