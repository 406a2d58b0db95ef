#include "game/world/ControleEntregador.h"

namespace openride::world {

Ref<ControleEntregador> ControleEntregador::Instance;

void ControleEntregador::onStart() {
  if (isOwner()) Instance = Ref<ControleEntregador>(this);
  isOnDelivery.addChangeHandler([this](const bool& last, const bool& current) { OnDeliveryValueChanged(last, current); });
  // A copy that starts after its rider took a package has missed that change.
  if (!isOwner()) OnDeliveryValueChanged(false, isOnDelivery.value());
  if (SceneObject* b = bag.get()) b->setActive(isOnDelivery.value());
}

void ControleEntregador::OnDeliveryValueChanged(bool, bool current) {
  if (SceneObject* b = bag.get()) b->setActive(current);
}

}  // namespace openride::world
