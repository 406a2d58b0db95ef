#pragma once
// A button that changes to the "CenaPlay" scene a second after it is pressed.
#include "core/scene/Component.h"

namespace openride::ui {

class TrocarCena : public Component {
 public:
  OPENRIDE_COMPONENT(TrocarCena)

  template <class F>
  void describe(F&) {}

  void onCreate() override;
  void SwitchScene();
  void sena();
};

}  // namespace openride::ui
