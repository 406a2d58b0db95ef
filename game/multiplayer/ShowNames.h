#pragma once
// Every frame, puts the name plate of every other player's bike above it and
// turns it towards the local camera, so names read from where the player looks.
#include "core/scene/Component.h"

namespace openride::multiplayer {

/// How far above a bike's origin its rider's name shows (m).
inline constexpr float kNamePlateHeight = 2.5f;

class ShowNames : public Component {
 public:
  OPENRIDE_COMPONENT(ShowNames)
  template <class F> void describe(F&) {}
  void onUpdate() override;
};

}  // namespace openride::multiplayer
