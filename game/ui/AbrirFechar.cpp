/*
 * Registers showIt and hideIt as operations that look up an object by its path and switch it on or
 * off.
 */
#include "game/ui/AbrirFechar.h"

#include "core/scene/SceneObject.h"
#include "game/ui/ScenePath.h"

namespace openride::ui {

void AbrirFechar::onCreate() {
  // Bindings pass the object as its path in the scene.
  using ByPath = std::function<void(std::string)>;
  defineOperation<std::string>("showIt", ByPath([this](std::string path) { showIt(findObjectByPath(path)); }));
  defineOperation<std::string>("hideIt", ByPath([this](std::string path) { hideIt(findObjectByPath(path)); }));
}

// A null object is ignored, so a lookup that gives none changes nothing.
void AbrirFechar::showIt(SceneObject* obj) {
  if (obj) obj->setActive(true);
}

void AbrirFechar::hideIt(SceneObject* obj) {
  if (obj) obj->setActive(false);
}

}  // namespace openride::ui
