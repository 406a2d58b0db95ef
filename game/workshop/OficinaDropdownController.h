#pragma once
// The workshop's slot dropdown: lists the paint slots of the piece being
// edited and hands the chosen slot to the colour picker.
#include <string>
#include <vector>

#include "core/gui/Dropdown.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "game/workshop/ModPiece.h"
#include "game/workshop/PerWorld.h"

namespace openride::workshop {

class OficinaDropdownController : public Component {
 public:
  OPENRIDE_COMPONENT(OficinaDropdownController)

  /// The dropdown on the same object, found when created.
  Ref<gui::Dropdown> dropdown;
  /// The piece being edited.
  Ref<ModPiece> piece;
  /// The first controller created; later ones do not replace it while it lives.
  static Ref<OficinaDropdownController> Instance();

  void onCreate() override;

  /// Empties the dropdown (selection back to the first entry), keeps `p` and lists `options`.
  void SetOptions(const std::vector<std::string>& options, ModPiece* p);
  /// The selected entry's text ("" when the list is empty).
  std::string GetValue() const;
  /// The dropdown's value-changed event: the picker shows that slot's colour.
  void SelectMaterial(int index);

 private:
  static PerWorld<Ref<OficinaDropdownController>> instance_;
};

}  // namespace openride::workshop
