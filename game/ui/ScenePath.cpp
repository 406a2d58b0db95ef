/*
 * Finds a root object by the first part of a path, then lets its transform resolve the rest. The
 * active scene is searched before the persistent one.
 */
#include "game/ui/ScenePath.h"

#include "core/scene/Engine.h"

namespace openride::ui {

SceneObject* findObjectByPath(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty() || !Engine::hasCurrent()) return nullptr;
  const std::size_t slash = path.find('/');
  const std::string_view root = path.substr(0, slash);
  Engine& engine = Engine::current();
  for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()}) {
    for (const auto& o : scene->objects()) {
      if (o->destroyRequested() || o->transform().parent() || o->name() != root) continue;
      if (slash == std::string_view::npos) return o.get();
      // If the child path fails here, the search goes on to later roots of the same name.
      if (Transform* t = o->transform().find(path.substr(slash + 1))) return &t->object();
    }
  }
  return nullptr;
}

}  // namespace openride::ui
