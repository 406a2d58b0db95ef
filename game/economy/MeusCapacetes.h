#pragma once
// The helmet the rider of a bike wears, as its owner chose it.
#include <cstdint>
#include <vector>

#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/net/ReplicatedFields.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

class MeusCapacetes : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(MeusCapacetes)

  static constexpr const char* kKey = "IdCapacetes";

  /// One model per helmet, in index order.
  std::vector<Ref<SceneObject>> Capacetes;
  /// The helmet worn: the owner's choice, seen by every peer.
  net::Replicated<std::int32_t> selectedCapacetesIndex{this, 0};

  template <class F>
  void describe(F& f) {
    f("Capacetes", Capacetes);
    f("selectedCapacetesIndex", selectedCapacetesIndex);
  }

  void onCreate() override;
  void onStart() override;

  /// Hides every helmet, then shows helmet `index` (none outside the list).
  void SelectCharacter(int index);
};

}  // namespace openride::economy
