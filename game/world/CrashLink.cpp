/*
 * Keeps one process-wide link through which missions work with the crash component without
 * including its class. crashComponentOf finds the component by type name, and callers pass its
 * result to the other two functions, which forward it to the link's callbacks.
 */
#include "game/world/CrashLink.h"

#include <string_view>

#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"

namespace openride::world {

namespace {
CrashLink& link() {
  static CrashLink current;
  return current;
}
}  // namespace

void setCrashLink(CrashLink next) { link() = std::move(next); }
const CrashLink& crashLink() { return link(); }

Component* crashComponentOf(SceneObject& part) {
  // Held as a string_view so that the comparison below is by characters, not by pointer address.
  const std::string_view wanted = link().typeName;
  for (Transform* t = &part.transform(); t; t = t->parent()) {
    for (Component* c : t->object().componentsOf<Component>())
      if (!c->destroyRequested() && wanted == c->typeName()) return c;
  }
  return nullptr;
}

bool riderThrownOff(const Component* crash) {
  // Calling an empty std::function throws, so the callback is tested first.
  return crash && link().dislodged && link().dislodged(*crash);
}

void showDeliveryBox(Component* crash, bool carryingPackage) {
  if (crash && link().showDeliveryBox) link().showDeliveryBox(*crash, carryingPackage);
}

}  // namespace openride::world
