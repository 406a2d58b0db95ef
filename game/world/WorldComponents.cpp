/*
 * Registers the seven component types of the game world, one call each; a new type needs its
 * header and its own call here before scene files can name it.
 */
#include "game/world/WorldComponents.h"

#include "core/reflect/ComponentRegistry.h"
#include "game/world/ControleEntregador.h"
#include "game/world/DeliveryDistance.h"
#include "game/world/DeliverySystem.h"
#include "game/world/Minimap.h"
#include "game/world/Policia.h"
#include "game/world/RotateInYAxis.h"
#include "game/world/TrocameuSkybox.h"

namespace openride::world {

void registerWorldComponents() {
  registerComponent<ControleEntregador>();
  registerComponent<DeliveryDistance>();
  registerComponent<DeliverySystem>();
  registerComponent<Policia>();
  registerComponent<Minimap>();
  registerComponent<TrocameuSkybox>();
  registerComponent<RotateInYAxis>();
}

}  // namespace openride::world
