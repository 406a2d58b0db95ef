/*
 * Keeps a scene's objects in one flat owning list, while the tree among them lives in their
 * transforms. Work on a subtree first walks the transforms to gather it, parents before children,
 * then matches the gathered pointers against the list. Moving an object to another scene moves its
 * owning pointer, so its address and the handles to it stay valid.
 */
#include "core/scene/Scene.h"

#include <algorithm>
#include <functional>

namespace openride {

Scene::~Scene() {
  // Children before parents, so no transform outlives its parent pointer.
  while (!objects_.empty()) objects_.pop_back();
}

SceneObject& Scene::createObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  // The object starts as a root and keeps its local pose under the parent. If the parent is in
  // another scene, setParent() ends by transferring the object there; `o` still refers to it.
  if (parent) o.transform().setParent(parent, false);
  return o;
}

std::vector<SceneObject*> Scene::rootObjects() const {
  std::vector<SceneObject*> roots;
  for (auto& o : objects_) {
    if (!o->transform().parent()) roots.push_back(o.get());
  }
  return roots;
}

namespace {
void collect(SceneObject& root, std::vector<SceneObject*>& out) {
  out.push_back(&root);
  for (Transform* c : root.transform().children()) collect(c->object(), out);
}
}  // namespace

std::vector<SceneObject*> Scene::subtree(SceneObject& root) {
  std::vector<SceneObject*> out;
  collect(root, out);
  return out;
}

void Scene::transferSubtree(SceneObject& root, Scene& target) {
  if (&target == this) return;
  for (SceneObject* o : subtree(root)) {
    auto it = std::find_if(objects_.begin(), objects_.end(),
                           [o](const std::unique_ptr<SceneObject>& p) { return p.get() == o; });
    if (it == objects_.end()) continue;
    target.objects_.push_back(std::move(*it));
    objects_.erase(it);
    o->setScene(target);
  }
}

void Scene::eraseSubtrees(const std::vector<SceneObject*>& roots) {
  std::vector<SceneObject*> doomed;
  for (SceneObject* root : roots) {
    std::vector<SceneObject*> part = subtree(*root);
    doomed.insert(doomed.end(), part.begin(), part.end());
  }
  std::vector<SceneObject*> sorted = doomed;
  // Sorted by address for the binary searches; `doomed` keeps tree order, which the deletion below
  // depends on.
  std::sort(sorted.begin(), sorted.end());
  auto isDoomed = [&sorted](const SceneObject* o) { return std::binary_search(sorted.begin(), sorted.end(), o); };
  // One pass over the scene takes ownership of the subtree (a search per
  // object made unloading a scene quadratic in its size).
  std::vector<SceneObject*> owned;
  auto kept = objects_.begin();
  for (auto& o : objects_) {
    // Released here but not yet deleted: destructors run only after the list has been compacted.
    // Survivors keep their order.
    if (isDoomed(o.get())) owned.push_back(o.release());
    else *kept++ = std::move(o);
  }
  objects_.erase(kept, objects_.end());
  std::sort(owned.begin(), owned.end());
  // Deepest first: each transform leaves its (still alive) parent cleanly.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    if (std::binary_search(owned.begin(), owned.end(), *it)) delete *it;
  }
}

}  // namespace openride
