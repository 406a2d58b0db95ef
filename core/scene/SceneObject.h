#pragma once
// An object of a scene: a name, tag, layer, active flag, a Transform and
// components. Objects are owned by their Scene; hold them through Ref.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/scene/Handle.h"
#include "core/scene/Transform.h"

namespace openride {

class Component;
class Scene;

class SceneObject : public Handled {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool hasTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  bool isActiveOwn() const { return activeOwn_; }
  /// Active itself and every ancestor active; kept up to date on activation and re-parenting.
  bool isActiveInTree() const { return activeInTree_; }
  /// Shows or hides the object and its children: components get onEnable/onDisable.
  void setActive(bool active);

  /// Adds a component; it is created (and enabled, if active) at once, unless
  /// a construction batch is open, in which case that happens when the batch closes.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  /// Adds an already constructed component (used by the scene file loader).
  Component& attach(std::unique_ptr<Component> component);

  template <class T> T* component() const;
  template <class T> std::vector<T*> componentsOf() const;
  /// This object first, then descendants depth first; inactive ones only when asked.
  template <class T> T* componentInSubtree(bool includeInactive = false) const;
  template <class T> std::vector<T*> componentsInSubtree(bool includeInactive = false) const;
  /// This object first, then its ancestors.
  template <class T> T* componentInParents() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Kept when another scene loads.
  bool keptAcrossLoads() const;
  bool destroyRequested() const { return destroyed_; }

  // Engine internals.
  void onParentChanged();
  void markDestroyed() { destroyed_ = true; }
  void refreshActivation();
  /// Finishes the component (onDisable, onDestroy), takes it out of the frame and frees it.
  void removeComponent(Component* c);
  void setScene(Scene& s) { scene_ = &s; }

 private:
  template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const;
  void updateActiveInTree();
  void notifyActivation();
  void applyActivation(bool nowActive);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeOwn_ = true;
  bool activeInTree_ = true;    // own flag and every ancestor's, cached for the per-frame tests
  bool wasActiveInTree_ = true;  // what the components were last told (onEnable/onDisable)
  bool destroyed_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace openride

#include "core/scene/Component.h"

namespace openride {

template <class T> T* SceneObject::component() const {
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T> std::vector<T*> SceneObject::componentsOf() const {
  std::vector<T*> out;
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T> T* SceneObject::componentInSubtree(bool includeInactive) const {
  if (!includeInactive && !isActiveInTree()) return nullptr;
  if (T* t = component<T>()) return t;
  for (Transform* child : transform_.children()) {
    if (T* t = child->object().componentInSubtree<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T> std::vector<T*> SceneObject::componentsInSubtree(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren<T>(out, includeInactive);
  return out;
}

template <class T> T* SceneObject::componentInParents() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (T* c = t->object().component<T>()) return c;
  }
  return nullptr;
}

template <class T> void SceneObject::collectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !isActiveInTree()) return;
  for (T* t : componentsOf<T>()) out.push_back(t);
  for (Transform* child : transform_.children()) child->object().collectInChildren<T>(out, includeInactive);
}

}  // namespace openride
