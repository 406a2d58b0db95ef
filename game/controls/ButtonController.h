#pragma once
// Hides an object while its button is held (a hint that covers the button, say).
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"
#include "game/controls/PointerListeners.h"

namespace openride::controls {

class ButtonController : public Component {
 public:
  OPENRIDE_COMPONENT(ButtonController)

  /// Hidden while the button is held, shown again on release.
  Ref<SceneObject> objectToToggle;

  template <class F>
  void describe(F& f) {
    f("objectToToggle", objectToToggle);
  }

  void onCreate() override;
  void onStart() override;
  void onDestroy() override { pointer_.stop(); }
  void OnPointerDown();
  void OnPointerUp();

 private:
  PointerListeners pointer_;
};

}  // namespace openride::controls
