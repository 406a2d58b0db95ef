#pragma once
// The speed and the engaged gear as text on the rider's screen, beside the
// rev gauge: the numbers a rider looks for first.
#include <string>

#include "core/gui/Text.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::bike {

class SpeedGearReadout : public Component {
 public:
  OPENRIDE_COMPONENT(SpeedGearReadout)

  /// Bike shown; the local rider's bike when unset (a screen cannot point into a bike placed later).
  Ref<fisicaBIKES> bike;
  /// Label for the speed, a whole number followed by `unit` (optional).
  Ref<gui::Text> speedText;
  /// Label for the gear: its number, "N" while a change is in progress, "R" rolling backwards (optional).
  Ref<gui::Text> gearText;
  /// Speed units per m/s: 3.6 shows km/h.
  float multiplier = 3.6f;
  /// Written after the speed.
  std::string unit = " km/h";

  template <class F>
  void describe(F& f) {
    f("bike", bike);
    f("speedText", speedText);
    f("gearText", gearText);
    f("multiplier", multiplier);
    f("unit", unit);
  }

  void onUpdate() override;

  /// What the gear label shows for `b`.
  static std::string gearLabel(const fisicaBIKES& b);
};

}  // namespace openride::bike
