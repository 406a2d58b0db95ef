#pragma once
// Points the chase camera at the right thing each frame: an external
// character while one is active, the ragdoll's hips while the rider is thrown
// off, otherwise the bike's root.
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::rider {
class CairdaBAKES;
}

namespace openride::cameras {

class MotoCamera;

class MotoTPSCamSwitch : public Component {
 public:
  OPENRIDE_COMPONENT(MotoTPSCamSwitch)

  /// The bike; the camera follows its root.
  Ref<SceneObject> target;
  /// A character that takes the camera while it is active (optional).
  Ref<SceneObject> externalCharacter;
  /// The scene's chase camera (first found at set-up). Required.
  Ref<MotoCamera> motoCamera;
  /// The scene's crash component (first found at set-up), whose flag and ragdoll
  /// take the camera; absent in a scene without one.
  Ref<rider::CairdaBAKES> DadosdaMoto;

  template <class F>
  void describe(F& f) {
    f("target", target);
    f("externalCharacter", externalCharacter);
  }

  void onStart() override;
  void onLateUpdate() override;
};

}  // namespace openride::cameras
