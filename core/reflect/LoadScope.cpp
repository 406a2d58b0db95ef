/*
 * Looks up objects by name path and, once a load has built its objects, applies the stored
 * references, recording each failure as an error instead of stopping.
 */
#include "core/reflect/LoadScope.h"

#include "core/scene/SceneObject.h"

namespace openride {

SceneObject* LoadScope::resolve(const std::string& path) const {
  std::size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (SceneObject* root : roots_) {
    if (root->name() != first) continue;
    if (slash == std::string::npos) return root;
    // A failed tail search goes on to the next root, so of two roots named `Bike` the one that has
    // `Wheels/Front` is found.
    if (Transform* t = root->transform().find(path.substr(slash + 1))) return &t->object();
  }
  return nullptr;
}

int LoadScope::levelOf(const Transform& t) {
  int level = 0;
  for (const Transform* up = t.parent(); up; up = up->parent()) ++level;
  return level;
}

void LoadScope::resolveAll() {
  for (ReferenceFixup& f : fixups_) {
    SceneObject* target = resolve(f.path);
    if (!target) {
      error(f.where, "reference \"" + f.path + "\" resolves to no object");
      continue;
    }
    std::string err = f.apply(target);
    if (!err.empty()) error(f.where, "reference \"" + f.path + "\": " + err);
  }
  fixups_.clear();
}

}  // namespace openride
