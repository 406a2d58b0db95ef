/*
 * Registers the workshop's component classes with the component registry, one call per class.
 */
#include "game/workshop/WorkshopComponents.h"

#include "core/net/ReplicatedFields.h"
#include "core/reflect/ComponentRegistry.h"
#include "game/workshop/Category.h"
#include "game/workshop/CategoryHolder.h"
#include "game/workshop/ControleCamera.h"
#include "game/workshop/ControleOficina.h"
#include "game/workshop/ModPiece.h"
#include "game/workshop/OficinaColorPickerController.h"
#include "game/workshop/OficinaDropdownController.h"
#include "game/workshop/OficinaMenu.h"
#include "game/workshop/OficinaSystem.h"
#include "game/workshop/PieceHolder.h"

namespace openride::workshop {

// Has to run before a scene or template that names one of these components is loaded. A new
// workshop component needs its own call here and its header included above, since the call is made
// with the class itself as template argument.
void registerWorkshopComponents() {
  registerComponent<OficinaSystem>();
  registerComponent<ControleOficina>();
  registerComponent<ControleCamera>();
  registerComponent<ModPiece>();
  registerComponent<Category>();
  registerComponent<OficinaMenu>();
  registerComponent<CategoryHolder>();
  registerComponent<PieceHolder>();
  registerComponent<OficinaDropdownController>();
  registerComponent<OficinaColorPickerController>();
}

}  // namespace openride::workshop
