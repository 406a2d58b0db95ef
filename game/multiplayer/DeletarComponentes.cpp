#include "game/multiplayer/DeletarComponentes.h"

#include "core/scene/Engine.h"

namespace openride::multiplayer {

void DeletarComponentes::onStart() {
  if (isOwner()) return;
  Engine& engine = object().scene().engine();
  for (const Ref<Component>& c : components) {
    if (c) engine.destroy(*c);
  }
  for (const Ref<SceneObject>& o : objects) {
    if (o) engine.destroy(*o);
  }
}

}  // namespace openride::multiplayer
