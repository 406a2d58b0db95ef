#pragma once
// A piece entry of the workshop list: publishes the paint of the piece edited
// before, shows this piece on every peer and makes it the colour controls' target.
#include <cstdint>

#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "game/workshop/PerWorld.h"

namespace openride::workshop {

class Category;
class ModPiece;

class PieceHolder : public Component {
 public:
  OPENRIDE_COMPONENT(PieceHolder)

  Ref<ModPiece> piece;
  Ref<Category> thisCategory;
  /// Position of the piece in its category.
  std::int32_t index = 0;
  /// The piece selected last, from any entry.
  static Ref<ModPiece>& lastPiece();

  void onCreate() override;
  /// The entry's button.
  void SetPiece();

 private:
  static PerWorld<Ref<ModPiece>> lastPiece_;
};

}  // namespace openride::workshop
