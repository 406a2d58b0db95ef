#include "game/multiplayer/DeletarComponentes.h"

#include "core/scene/Engine.h"

namespace openride::multiplayer {

void DeletarComponentes::onStart() {
  if (isOwner()) return;
  Engine& engine = object().scene().engine();
  // Removal happens at the end of the frame; until then they must not run on a copy.
  for (const Ref<Component>& c : components) {
    if (!c) continue;
    c->setEnabled(false);
    engine.destroy(*c);
  }
  for (const Ref<SceneObject>& o : objects) {
    if (!o) continue;
    o->setActive(false);
    engine.destroy(*o);
  }
}

}  // namespace openride::multiplayer
