#pragma once
// An object that hides itself a while after every time it is shown (a toast,
// a hint).
#include "core/scene/Component.h"
#include "core/time/Routine.h"

namespace openride::ui {

class DisableAndEnable : public Component {
 public:
  OPENRIDE_COMPONENT(DisableAndEnable)

  /// Game seconds the object stays shown.
  float time = 1.0f;

  template <class F>
  void describe(F& f) {
    f("time", time);
  }

  void onEnable() override;

 private:
  Routine hideLater();
};

}  // namespace openride::ui
