#pragma once
// The workshop's list: the local bike's categories, or the pieces of one
// category. Entries are copies of two template objects of the canvas, made
// afresh on every switch and named after what pressing them does
// ("GetPieces:Tank", "SetPiece:1"), so scripts can press them.
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "game/workshop/PerWorld.h"

namespace openride::workshop {

class Category;
class ControleOficina;

class OficinaMenu : public Component {
 public:
  OPENRIDE_COMPONENT(OficinaMenu)

  /// Category entry: a text and a CategoryHolder.
  Ref<SceneObject> categoriaTemplate;
  /// Piece entry: a text, an image on its second child and a PieceHolder.
  Ref<SceneObject> PieceTemplate;
  /// Parent of the entries.
  Ref<SceneObject> ContentsPanel;
  /// The colour panel: the picker and the slot dropdown.
  Ref<SceneObject> ColorSelector;
  /// The list shows pieces (true) or categories (false).
  bool onPieces = false;
  /// The entries now listed.
  std::vector<Ref<SceneObject>> Contents;
  /// The local player's workshop controller.
  Ref<ControleOficina> player;
  /// The first menu started; later ones do not replace it while it lives.
  static Ref<OficinaMenu> Instance();

  template <class F>
  void describe(F& f) {
    f("categoriaTemplate", categoriaTemplate);
    f("PieceTemplate", PieceTemplate);
    f("ContentsPanel", ContentsPanel);
    f("ColorSelector", ColorSelector);
    f("onPieces", onPieces);
  }

  void onCreate() override;
  void onStart() override;

  /// One entry per category of the local bike.
  void GetCategorias();
  /// One entry per piece of `c`.
  void GetPieces(Category* c);

 private:
  void clearContents();
  SceneObject* makeEntry(SceneObject& original, const std::string& name);
  static PerWorld<Ref<OficinaMenu>> instance_;
};

}  // namespace openride::workshop
