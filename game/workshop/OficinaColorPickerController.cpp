/*
 * Carries colours both ways between the picker and the piece being edited. When the dropdown
 * changes slot, `UpdateController` loads that slot's material colour into the picker; when the
 * player picks, `ChangeColorFalse` asks the dropdown for the current piece and slot and previews
 * the colour there.
 */
#include "game/workshop/OficinaColorPickerController.h"

#include "core/scene/Engine.h"
#include "game/workshop/OficinaDropdownController.h"

namespace openride::workshop {

PerWorld<Ref<OficinaColorPickerController>> OficinaColorPickerController::instance_;

Ref<OficinaColorPickerController> OficinaColorPickerController::Instance() { return instance_.get(); }

OficinaColorPickerController::OficinaColorPickerController() {
  // Defined at construction, not creation: the picker beside it raises its
  // colour-changed event as it is created, possibly before this is.
  defineOperation<Color>("ChangeColorFalse", std::function<void(Color)>([this](Color c) { ChangeColorFalse(c); }));
}

void OficinaColorPickerController::onCreate() {
  if (!instance_.get()) instance_.get() = Ref<OficinaColorPickerController>(this);
}

void OficinaColorPickerController::UpdateController(int index, ModPiece* p) {
  gui::ColorPicker* picker = Engine::current().findFirst<gui::ColorPicker>(true);
  if (!picker || !p) return;
  picker->setColor(index == 1 ? p->secondaryMaterialColor() : p->primaryMaterialColor());
}

void OficinaColorPickerController::ChangeColorFalse(const Color& color) {
  auto dropdown = OficinaDropdownController::Instance();
  // The picker's event can come before a dropdown controller exists; the colour is then dropped
  // and `startingColor` is left as it was.
  if (!dropdown) return;
  if (ModPiece* p = dropdown->piece.get()) {
    // Any text but "Primary" goes to the secondary slot, which ignores the colour if it has no
    // material.
    if (dropdown->GetValue() == "Primary") p->SetColorPrimary(color);
    else p->SetColorSecondary(color);
  }
  if (auto* picker = component<gui::ColorPicker>()) picker->startingColor = color;
}

}  // namespace openride::workshop
