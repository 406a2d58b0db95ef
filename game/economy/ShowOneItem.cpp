/*
 * Switches a list of models so that at most one is left active.
 */
#include "game/economy/ShowOneItem.h"

namespace openride::economy {

void showOnlyItem(const std::vector<Ref<SceneObject>>& models, int index) {
  // Hiding comes first, so the chosen model ends up shown even if listed twice.
  for (const Ref<SceneObject>& m : models) {
    if (SceneObject* o = m.get()) o->setActive(false);
  }
  if (index < 0 || index >= static_cast<int>(models.size())) return;
  if (SceneObject* o = models[index].get()) o->setActive(true);
}

}  // namespace openride::economy
