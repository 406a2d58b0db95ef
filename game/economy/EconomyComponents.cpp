#include "game/economy/EconomyComponents.h"

#include "core/reflect/ComponentRegistry.h"
#include "game/economy/CarregarMoto.h"
#include "game/economy/Link.h"
#include "game/economy/SelectMoto.h"

namespace openride {

void registerEconomyComponents() {
  using namespace economy;
  registerComponent<SelectMoto>();
  registerComponent<Link>();
  registerComponent<CarregarMoto>();
}

}  // namespace openride
