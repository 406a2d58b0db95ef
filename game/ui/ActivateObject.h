#pragma once
// A button that shows and hides one object, alternately; the first click shows it.
#include "core/gui/Button.h"
#include "core/scene/Component.h"

namespace openride::ui {

class ActivateObject : public Component {
 public:
  OPENRIDE_COMPONENT(ActivateObject)

  Ref<SceneObject> objectToActivate;
  Ref<gui::Button> button;
  bool isObjectActive = false;

  template <class F>
  void describe(F& f) {
    f("objectToActivate", objectToActivate);
    f("button", button);
    f("isObjectActive", isObjectActive);
  }

  void onStart() override;
  void onDestroy() override;
  void ToggleObjectActivation();

 private:
  int listener_ = 0;
};

}  // namespace openride::ui
