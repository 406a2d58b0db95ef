/*
 * Defines one operation per listed name and passes each call to the bike that is local at that
 * moment. The lookup is repeated on every call, so the bike may appear after onCreate.
 */
#include "game/multiplayer/LocalBikeForward.h"

#include "game/bike/fisicaBIKES.h"

namespace openride::multiplayer {

namespace {
// Depth first: an object's own components come before its children, and one already marked for
// destruction is passed over.
Component* withOperation(SceneObject& o, const std::string& name) {
  for (auto& c : o.components()) {
    if (!c->destroyRequested() && c->operation(name)) return c.get();
  }
  for (Transform* child : o.transform().children()) {
    if (Component* c = withOperation(child->object(), name)) return c;
  }
  return nullptr;
}
}  // namespace

void LocalBikeForward::onCreate() {
  for (const std::string& name : operations)
    defineOperation(name, std::function<void()>([this, name] { forward(name); }));
}

bool LocalBikeForward::forward(const std::string& name) {
  bike::fisicaBIKES* bike = bike::fisicaBIKES::Owner.get();
  if (!bike) return false;
  Component* target = withOperation(bike->object(), name);
  return target && target->callOperation(name).ok();
}

}  // namespace openride::multiplayer
