/*
 * Passes the panel's page to the first carousel found; without one, nothing happens.
 */
#include "game/economy/Link.h"

#include "core/scene/Engine.h"
#include "game/economy/SelectMoto.h"

namespace openride::economy {

void Link::UnlockMoto() {
  if (SelectMoto* carousel = Engine::current().findFirst<SelectMoto>()) carousel->UnlockMoto(LinkToOpen);
}

}  // namespace openride::economy
