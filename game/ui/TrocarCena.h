#pragma once
// A button that changes to the "CenaPlay" scene a second after it is pressed,
// taking the banner advert off at once.
#include "core/scene/Component.h"
#include "game/ads/Banner.h"

namespace openride::ui {

class TrocarCena : public Component {
 public:
  OPENRIDE_COMPONENT(TrocarCena)

  template <class F>
  void describe(F&) {}

  /// The scene's banner placement, found at start.
  Ref<ads::Banner> Banner;

  void onCreate() override;
  void onStart() override;
  void SwitchScene();
  void sena();
};

}  // namespace openride::ui
