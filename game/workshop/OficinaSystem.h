#pragma once
// The workshop spot of a city: offers the enter button to the local rider
// close enough to it, and steps in and out of the workshop.
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "game/rider/CairdaBAKES.h"
#include "game/workshop/PerWorld.h"

namespace openride::workshop {

class OficinaSystem : public Component {
 public:
  OPENRIDE_COMPONENT(OficinaSystem)

  /// Distance (m) from the spot under which the enter button shows; at it, it does not.
  static constexpr float kEnterDistance = 3.0f;

  Ref<SceneObject> enterOficinaBtn;
  /// Where the bike is held: its position and yaw.
  Ref<SceneObject> oficinaPlace;
  /// The riding controls.
  Ref<SceneObject> ControllerCanvas;
  /// The workshop's menus and colour picker.
  Ref<SceneObject> oficinaCanvas;
  /// Hidden while in the workshop.
  std::vector<Ref<SceneObject>> objsToDeactivate;
  /// The local bike's crash component, found once the bike exists.
  Ref<rider::CairdaBAKES> mt;

  /// The first instance created; later ones do not replace it while it lives.
  static Ref<OficinaSystem> Instance();

  template <class F>
  void describe(F& f) {
    f("enterOficinaBtn", enterOficinaBtn);
    f("oficinaPlace", oficinaPlace);
    f("ControllerCanvas", ControllerCanvas);
    f("oficinaCanvas", oficinaCanvas);
    f("objsToDeactivate", objsToDeactivate);
  }

  void onCreate() override;
  void onUpdate() override;

  /// true: enter. false: from the piece list back to the categories, or else leave.
  void EnterOficina(bool value);

 private:
  void showDeactivated(bool shown);
  static PerWorld<Ref<OficinaSystem>> instance_;
};

}  // namespace openride::workshop
