#pragma once
// On the ragdoll's root: the camera object the owner's view switches on while
// its rider is thrown off. Inactive in the template.
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::rider {

class CameraHolder : public Component {
 public:
  OPENRIDE_COMPONENT(CameraHolder)

  Ref<SceneObject> camera;

  template <class F>
  void describe(F& f) {
    f("camera", camera);
  }
};

}  // namespace openride::rider
