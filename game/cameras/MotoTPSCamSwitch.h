#pragma once
// Points the chase camera at the right thing each frame: an external
// character while one is active, otherwise the bike's root.
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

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

  template <class F>
  void describe(F& f) {
    f("target", target);
    f("externalCharacter", externalCharacter);
  }

  void onStart() override;
  void onLateUpdate() override;
};

}  // namespace openride::cameras
