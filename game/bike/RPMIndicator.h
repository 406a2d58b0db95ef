#pragma once
// The speed on the rider's screen: a filling bar and a whole number.
#include "core/gui/Image.h"
#include "core/gui/Text.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::bike {

class RPMIndicator : public Component {
 public:
  OPENRIDE_COMPONENT(RPMIndicator)

  /// Body whose speed is shown.
  Ref<physics::RigidBody> rb;
  /// Filled bar showing speed / maxSpeed (optional).
  Ref<gui::Image> rpmImage;
  /// Label showing the speed as a whole number (optional).
  Ref<gui::Text> painel;
  /// Speed (m/s) at which the bar is full.
  float maxSpeed = 100;
  /// Unit conversion for the number (3.6 shows km/h).
  float multiplier = 1;

  void onUpdate() override;

  template <class F>
  void describe(F& f) {
    f("rb", rb);
    f("rpmImage", rpmImage);
    f("painel", painel);
    f("maxSpeed", maxSpeed);
    f("multiplier", multiplier);
  }
};

}  // namespace openride::bike
