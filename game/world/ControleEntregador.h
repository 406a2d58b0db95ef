#pragma once
// The delivery state of one bike, on every peer: whether its rider carries a
// package, replicated from the owner, and the delivery bag that shows it to
// everybody in the room.
#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/net/ReplicatedFields.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"

namespace openride::world {

class ControleEntregador : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(ControleEntregador)

  /// The bag shown while a package is carried; may be empty.
  Ref<SceneObject> bag;
  /// A package is being carried. Everyone reads it, the owner writes it.
  net::Replicated<bool> isOnDelivery{this, false};

  /// The component on the local player's own bike.
  static Ref<ControleEntregador> Instance;

  template <class F>
  void describe(F& f) {
    f("bag", bag);
    f("isOnDelivery", isOnDelivery);
  }

  void onStart() override;
  /// The change handler of isOnDelivery, on every peer.
  void OnDeliveryValueChanged(bool last, bool current);
};

}  // namespace openride::world
