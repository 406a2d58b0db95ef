#pragma once
// The local rider's way back onto the bike: shows the respawn button exactly
// while the local player's bike is crashed, and puts that bike back at the
// spawn place on request (the pause menu's reset).
//
// The button itself carries the respawn counter (the "Respawn" component of
// the ads); this component only finds it there and drives the button's
// visibility, so the counter can change without touching this file.
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::rider {
class CairdaBAKES;
}

namespace openride::multiplayer {

/// The type name of the respawn counter on the respawn button.
inline constexpr const char* kRespawnComponentType = "Respawn";

class CanvasSwitch : public Component {
 public:
  OPENRIDE_COMPONENT(CanvasSwitch)

  /// The respawn button; carries the respawn counter.
  Ref<SceneObject> respawnBtn;
  /// The respawn counter on `respawnBtn`, found at start; absent in a build without it.
  Ref<Component> rp;
  /// The crash component of the local player's bike; searched for every frame until found.
  Ref<rider::CairdaBAKES> mt;
  /// Where reset() puts the local bike.
  Ref<SceneObject> Spawn;

  template <class F> void describe(F& f) {
    f("respawnBtn", respawnBtn);
    f("Spawn", Spawn);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  /// Moves the local bike to `Spawn`'s position; its rotation stays as it is.
  void reset();
};

}  // namespace openride::multiplayer
