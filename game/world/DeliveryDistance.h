#pragma once
// The label over a delivery marker: faces the camera, keeps its size on
// screen, and shows how far the local player's bike is from it.
#include "core/gui/Text.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "core/scene/Transform.h"

namespace openride::world {

class DeliveryDistance : public Component {
 public:
  OPENRIDE_COMPONENT(DeliveryDistance)

  /// Shows the distance to the player.
  Ref<gui::Text> distanceText;
  /// From the local player's bike to the label (m), every frame.
  float distance = 0;
  /// From the main camera to the label (m).
  float distanceFromCamera = 0;
  /// The label's own transform.
  Ref<Transform> thisT;

  template <class F>
  void describe(F& f) {
    f("distanceText", distanceText);
  }

  void onCreate() override;
  void onUpdate() override;
};

}  // namespace openride::world
