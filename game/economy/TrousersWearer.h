#pragma once
// The trousers the rider of a bike wears, as its owner chose them on the
// trousers screen ("Idcalsa"). Trousers are drawn on each leg bone, so a
// choice shows the child "Trousers<index>" of every leg bone and hides the
// other variants there.
#include <cstdint>
#include <vector>

#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/net/ReplicatedFields.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

class TrousersWearer : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(TrousersWearer)

  static constexpr const char* kKey = "Idcalsa";
  static constexpr const char* kVariantPrefix = "Trousers";

  /// The leg bones that carry the trouser variants.
  std::vector<Ref<SceneObject>> legBones;
  /// The trousers worn: the owner's choice, seen by every peer.
  net::Replicated<std::int32_t> selectedTrousersIndex{this, 0};

  template <class F>
  void describe(F& f) {
    f("legBones", legBones);
    f("selectedTrousersIndex", selectedTrousersIndex);
  }

  void onStart() override;

  /// Shows variant `index` on every leg bone, hiding the others (all hidden outside the list).
  void wear(int index);
  /// Variants on the first leg bone: Trousers0, Trousers1, ... without a gap.
  int variantCount() const;
};

}  // namespace openride::economy
