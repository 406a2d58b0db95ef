#pragma once
// A paintable part of a bike, with up to two paint slots. Painting in the
// workshop changes only this peer's materials (a preview); ColorsUpdate
// publishes them to the replicated colours, which every peer, and every peer
// that joins later, draws. Paint lasts as long as the bike: a new spawn starts
// from the authored colours.
#include <string>

#include "core/math/Color.h"
#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Handle.h"
#include "game/workshop/MaterialWithName.h"

namespace openride::workshop {

class ModPiece : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(ModPiece)

  /// Name in the workshop's piece list.
  std::string pieceName;
  /// Icon in the piece list (a picture file).
  std::string pieceImg;
  /// Published colours, in the order the wire numbers them.
  net::Replicated<Color> primary{this, Color::white()};
  net::Replicated<Color> secondary{this, Color::white()};
  MaterialWithName PrimaryColor;
  MaterialWithName SecondaryColor;
  /// The piece's renderer, found at start.
  Ref<render::MeshRenderer> thisMr;

  template <class F>
  void describe(F& f) {
    f("pieceName", pieceName);
    f("pieceImg", pieceImg);
    f("primary", primary);
    f("secondary", secondary);
    f("PrimaryColor", PrimaryColor);
    f("SecondaryColor", SecondaryColor);
  }

  void onStart() override;
  void onDestroy() override;

  /// Local preview of the primary slot; logged.
  void SetColorPrimary(const Color& color);
  /// Local preview of the secondary slot.
  void SetColorSecondary(const Color& color);
  /// Publishes each enabled slot's material colour, primary first.
  void ColorsUpdate();
  void OnChangedPrimary(const Color& last, const Color& curr);
  void OnChangedSecondary(const Color& last, const Color& curr);

  /// The colour this peer draws in a slot (white for a slot without a material).
  Color primaryMaterialColor() const;
  Color secondaryMaterialColor() const;

 private:
  void takeMaterial(MaterialWithName& slot, const char* name, net::Replicated<Color>& published);
  int primaryHandler_ = 0;
  int secondaryHandler_ = 0;
};

}  // namespace openride::workshop
