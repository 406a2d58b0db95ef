/*
 * Keeps a single link for the whole program and uses it to find a bike's camera switch by type
 * name and bring it to camera 1.
 */
#include "game/workshop/CameraSwitchLink.h"

#include <string_view>

#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"

namespace openride::workshop {

namespace {
CameraSwitchLink& link() {
  // Built on first use, so the link can be set or read whatever the order of static
  // initialisation.
  static CameraSwitchLink current;
  return current;
}

// Depth first: an object's own components come before its children's, and the first match not
// already marked for destruction wins.
Component* findByType(SceneObject& o, std::string_view type) {
  for (Component* c : o.componentsOf<Component>())
    if (!c->destroyRequested() && type == c->typeName()) return c;
  for (Transform* child : o.transform().children())
    if (Component* c = findByType(child->object(), type)) return c;
  return nullptr;
}
}  // namespace

void setCameraSwitchLink(CameraSwitchLink next) { link() = std::move(next); }
const CameraSwitchLink& cameraSwitchLink() { return link(); }

void useFirstCamera(SceneObject& bike) {
  const CameraSwitchLink& l = link();
  // Calling an empty std::function throws, so both callbacks must be set.
  if (!l.isCamera1Active || !l.switchCamera) return;
  Component* cameraSwitch = findByType(bike, l.typeName);
  if (cameraSwitch && !l.isCamera1Active(*cameraSwitch)) l.switchCamera(*cameraSwitch);
}

}  // namespace openride::workshop
