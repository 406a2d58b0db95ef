/*
 * Handles a press on a piece entry. It publishes the paint of the piece edited before, marks this
 * piece as the active one of its category, then points the dropdown and the picker at it. The
 * piece selected last is shared by all entries of a world, because entries are destroyed on every
 * list switch and could not remember it themselves.
 */
#include "game/workshop/PieceHolder.h"

#include <string>
#include <vector>

#include "core/gui/ColorPicker.h"
#include "game/workshop/Category.h"
#include "game/workshop/ModPiece.h"
#include "game/workshop/OficinaDropdownController.h"
#include "game/workshop/OficinaMenu.h"

namespace openride::workshop {

PerWorld<Ref<ModPiece>> PieceHolder::lastPiece_;

Ref<ModPiece>& PieceHolder::lastPiece() { return lastPiece_.get(); }

void PieceHolder::onCreate() { defineOperation("SetPiece", &PieceHolder::SetPiece); }

void PieceHolder::SetPiece() {
  // The paint of the piece edited before goes out now, in whichever list it was picked.
  if (ModPiece* last = lastPiece().get()) last->ColorsUpdate();
  Category* category = thisCategory.get();
  if (!category || index < 0 || static_cast<std::size_t>(index) >= category->pieces.size()) return;
  category->active = index;
  piece = category->pieces[static_cast<std::size_t>(index)];
  ModPiece* p = piece.get();
  if (!p) return;

  std::vector<std::string> slots;
  if (p->PrimaryColor.enabled) slots.push_back("Primary");
  if (p->SecondaryColor.enabled) slots.push_back("Secondary");
  auto dropdown = OficinaDropdownController::Instance();
  // Has to come before `GetValue` below, which would otherwise still answer for the previous
  // piece.
  if (dropdown) dropdown->SetOptions(slots, p);

  SceneObject* selector = nullptr;
  if (auto menu = OficinaMenu::Instance()) selector = menu->ColorSelector.get();
  if (!slots.empty() && selector) {
    // The picker opens on the first slot listed: a piece with only a secondary slot lists just
    // "Secondary", so its secondary colour is shown.
    const bool primary = dropdown ? dropdown->GetValue() == "Primary" : slots.front() == "Primary";
    if (auto* picker = selector->componentInSubtree<gui::ColorPicker>(true))
      picker->setColor(primary ? p->primaryMaterialColor() : p->secondaryMaterialColor());
  }
  if (selector) selector->setActive(!slots.empty());
  // Reached only when a piece was really selected; after an early return the previous one stays
  // recorded and is published again on the next press.
  lastPiece() = piece;
}

}  // namespace openride::workshop
