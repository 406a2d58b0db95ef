/*
 * Finds the crash component this player owns, then copies its dislodged value to the respawn
 * button's visibility every frame. Until one is found, onUpdate searches each frame and leaves the
 * button as it is, and reset() does nothing.
 */
#include "game/multiplayer/CanvasSwitch.h"

#include <cstring>

#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"
#include "game/rider/CairdaBAKES.h"

namespace openride::multiplayer {

void CanvasSwitch::onCreate() { defineOperation("reset", &CanvasSwitch::reset); }

void CanvasSwitch::onStart() {
  if (!requireFields({{"respawnBtn", respawnBtn}})) return;
  for (const auto& c : respawnBtn->components()) {
    // Matched by type name, so this code needs no header of that component; rp stays empty when
    // nothing matches.
    if (std::strcmp(c->typeName(), kRespawnComponentType) == 0) {
      rp = Ref<Component>(c.get());
      break;
    }
  }
}

void CanvasSwitch::onUpdate() {
  if (mt) {
    respawnBtn->setActive(mt->dislodged.value());
    return;
  }
  // Found a frame before the button follows it: the bike may not have started yet.
  for (rider::CairdaBAKES* crash : object().scene().engine().findAll<rider::CairdaBAKES>()) {
    if (crash->isOwner()) {
      mt = Ref<rider::CairdaBAKES>(crash);
      return;
    }
  }
}

void CanvasSwitch::reset() {
  if (!mt || !Spawn) return;
  mt->transform().setPosition(Spawn->transform().position());
}

}  // namespace openride::multiplayer
