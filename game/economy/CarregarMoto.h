#pragma once
// The riding scene's display of the chosen bike: of its bike models, shows
// the one stored under "IdBike" and hides the rest.
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

class CarregarMoto : public Component {
 public:
  OPENRIDE_COMPONENT(CarregarMoto)

  /// One model per bike index, the same order as the menu's carousel.
  std::vector<Ref<SceneObject>> bike;
  int selectedBikeIndex = 0;

  template <class F>
  void describe(F& f) {
    f("bike", bike);
    f("selectedBikeIndex", selectedBikeIndex);
  }

  void onCreate() override;
  void onStart() override;

  /// Hides every model, then shows model `index` (none when it is outside the list).
  void SelectCharacter(int index);
  /// Back to the menu: the scene at build index 1.
  void MENU();
};

}  // namespace openride::economy
