#pragma once
// Flips one object between shown and hidden; it starts as the scene says.
#include "core/scene/Component.h"

namespace openride::ui {

class ToggleObject : public Component {
 public:
  OPENRIDE_COMPONENT(ToggleObject)

  Ref<SceneObject> Object2Toggle;
  bool StartActive = false;
  bool toggle = false;

  template <class F>
  void describe(F& f) {
    f("Object2Toggle", Object2Toggle);
    f("StartActive", StartActive);
    f("toggle", toggle);
  }

  void onCreate() override { defineOperation("Toggle", &ToggleObject::Toggle); }
  void onStart() override;
  void Toggle();

 private:
  void show();
};

}  // namespace openride::ui
