/*
 * Builds the workshop list out of template copies, either one entry per category or one per piece.
 * Each switch destroys the old entries, makes new ones through `makeEntry` and fills their holder
 * components, which carry what a press needs to know. `onPieces` records which list was built
 * last, and `OficinaSystem::EnterOficina` reads it to choose between stepping back and leaving.
 */
#include "game/workshop/OficinaMenu.h"

#include <string>

#include "core/gui/Image.h"
#include "core/gui/RectLayout.h"
#include "core/gui/Text.h"
#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "game/workshop/Category.h"
#include "game/workshop/CategoryHolder.h"
#include "game/workshop/ControleOficina.h"
#include "game/workshop/ModPiece.h"
#include "game/workshop/PieceHolder.h"

namespace openride::workshop {

PerWorld<Ref<OficinaMenu>> OficinaMenu::instance_;

namespace {
constexpr float kEntryGap = 6;  // canvas units between two entries
}  // namespace

Ref<OficinaMenu> OficinaMenu::Instance() { return instance_.get(); }

void OficinaMenu::onCreate() {
  defineOperation("GetCategorias", &OficinaMenu::GetCategorias);
}

void OficinaMenu::onStart() {
  // A menu without one of these lists nothing and is not registered as `Instance()`.
  // `ColorSelector` is not required; the code that uses it checks for it.
  if (!requireFields({{"categoriaTemplate", categoriaTemplate},
                      {"PieceTemplate", PieceTemplate},
                      {"ContentsPanel", ContentsPanel}}))
    return;
  // The menu lives on the workshop canvas, which first shows once the local
  // bike has entered, so the local controller exists by now.
  player = ControleOficina::Owner();
  GetCategorias();
  if (!instance_.get()) instance_.get() = Ref<OficinaMenu>(this);
}

void OficinaMenu::clearContents() {
  for (const Ref<SceneObject>& entry : Contents)
    if (SceneObject* e = entry.get()) Engine::current().destroy(*e);
  // `makeEntry` places each entry by the size of this list, so it has to be empty before a new
  // list is built.
  Contents.clear();
}

SceneObject* OficinaMenu::makeEntry(SceneObject& original, const std::string& name) {
  SceneObject* panel = ContentsPanel.get();
  auto made = instantiate(original, panel ? &panel->transform() : nullptr);
  if (!made) {
    log::error(object().transform().path(), ": OficinaMenu: ", made.message());
    return nullptr;
  }
  SceneObject* entry = made.value();
  entry->setName(name);
  // Entries stack down the panel, each one its own height plus a small gap below the last.
  if (auto* rect = entry->component<gui::RectLayout>())
    rect->anchoredPosition.y -= static_cast<float>(Contents.size()) * (rect->extraSize.y + kEntryGap);
  // Shown only once it is named and placed.
  entry->setActive(true);
  Contents.push_back(Ref<SceneObject>(entry));
  return entry;
}

void OficinaMenu::GetCategorias() {
  clearContents();
  if (ControleOficina* p = player.get(); p && categoriaTemplate) {
    for (const Ref<Category>& c : p->categories) {
      workshop::Category* category = c.get();
      // A category whose object is gone gets no entry and leaves no gap, since only entries made
      // are counted for stacking.
      if (!category) continue;
      SceneObject* entry = makeEntry(*categoriaTemplate.get(), "GetPieces:" + category->categoryName);
      if (!entry) continue;
      if (auto* text = entry->componentInSubtree<gui::Text>(true)) text->setText(category->categoryName);
      if (auto* holder = entry->component<CategoryHolder>()) holder->Category = c;
    }
  }
  // Done even when no controller was found and the list is empty, so the next step back leaves the
  // workshop.
  onPieces = false;
  // The colour panel belongs to a chosen piece, so it closes with the piece list;
  // `PieceHolder::SetPiece` opens it again.
  if (SceneObject* selector = ColorSelector.get()) selector->setActive(false);
}

void OficinaMenu::GetPieces(workshop::Category* c) {
  clearContents();
  if (c && PieceTemplate) {
    for (std::size_t i = 0; i < c->pieces.size(); ++i) {
      ModPiece* piece = c->pieces[i].get();
      if (!piece) continue;
      // Named by the position in the category, not in the list. If the second of three pieces is
      // gone, the entries are "SetPiece:0" and "SetPiece:2", because `PieceHolder::SetPiece` uses
      // the number to index `pieces`.
      SceneObject* entry = makeEntry(*PieceTemplate.get(), "SetPiece:" + std::to_string(i));
      if (!entry) continue;
      if (auto* text = entry->componentInSubtree<gui::Text>(true)) text->setText(piece->pieceName);
      if (Transform* second = entry->transform().child(1))
        if (auto* image = second->object().component<gui::Image>()) image->picturePath = piece->pieceImg;
      if (auto* holder = entry->component<PieceHolder>()) {
        holder->piece = c->pieces[i];
        holder->index = static_cast<std::int32_t>(i);
        holder->thisCategory = Ref<workshop::Category>(c);
      }
    }
  }
  onPieces = true;
}

}  // namespace openride::workshop
