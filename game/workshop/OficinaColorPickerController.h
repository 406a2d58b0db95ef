#pragma once
// Sits on the workshop's colour picker: shows the colour of the slot being
// edited and paints what the player picks onto that slot, as a preview.
#include "core/gui/ColorPicker.h"
#include "core/math/Color.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "game/workshop/ModPiece.h"
#include "game/workshop/PerWorld.h"

namespace openride::workshop {

class OficinaColorPickerController : public Component {
 public:
  OPENRIDE_COMPONENT(OficinaColorPickerController)

  /// The first controller created; later ones do not replace it while it lives.
  static Ref<OficinaColorPickerController> Instance();

  OficinaColorPickerController();
  void onCreate() override;

  /// The scene's picker shows `p`'s secondary colour for `index` 1, its primary otherwise.
  void UpdateController(int index, ModPiece* p);
  /// The picker's colour-changed event: previews `color` on the slot the dropdown shows.
  void ChangeColorFalse(const Color& color);

 private:
  static PerWorld<Ref<OficinaColorPickerController>> instance_;
};

}  // namespace openride::workshop
