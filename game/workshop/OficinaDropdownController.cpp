/*
 * Holds which piece is being edited and which of its slots is selected, for the colour picker
 * controller to read. A piece entry fills it through `SetOptions`, and a later change of selection
 * goes on to the picker through `SelectMaterial`.
 */
#include "game/workshop/OficinaDropdownController.h"

#include "game/workshop/OficinaColorPickerController.h"

namespace openride::workshop {

PerWorld<Ref<OficinaDropdownController>> OficinaDropdownController::instance_;

Ref<OficinaDropdownController> OficinaDropdownController::Instance() { return instance_.get(); }

void OficinaDropdownController::onCreate() {
  if (!instance_.get()) instance_.get() = Ref<OficinaDropdownController>(this);
  dropdown = component<gui::Dropdown>();
  defineOperation("SelectMaterial", &OficinaDropdownController::SelectMaterial);
}

void OficinaDropdownController::SetOptions(const std::vector<std::string>& options, ModPiece* p) {
  // Kept even when there is no dropdown to fill, because the picker's previews and the publishing
  // on the way back both find their piece here.
  piece = Ref<ModPiece>(p);
  gui::Dropdown* d = dropdown.get();
  if (!d) return;
  d->removeOptions();
  d->setValueSilently(0);
  d->appendOptions(options);
}

std::string OficinaDropdownController::GetValue() const {
  const gui::Dropdown* d = dropdown.get();
  return d ? d->selectedText() : std::string();
}

void OficinaDropdownController::SelectMaterial(int index) {
  if (auto picker = OficinaColorPickerController::Instance()) picker->UpdateController(index, piece.get());
}

}  // namespace openride::workshop
