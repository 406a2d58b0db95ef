#include "core/scene/SceneObject.h"

#include <algorithm>

#include "core/scene/Engine.h"
#include "core/scene/Scene.h"

namespace openride {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
  // Components go before the transform so that their destructors can still read it.
  components_.clear();
}

bool SceneObject::isActiveInTree() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (!t->object().activeOwn_) return false;
  }
  return true;
}

void SceneObject::setActive(bool active) {
  if (activeOwn_ == active) return;
  activeOwn_ = active;
  refreshActivation();
}

void SceneObject::refreshActivation() {
  bool now = isActiveInTree();
  if (now != wasActiveInTree_) applyActivation(now);
  for (Transform* child : transform_.children()) child->object().refreshActivation();
}

void SceneObject::applyActivation(bool nowActive) {
  wasActiveInTree_ = nowActive;
  // Index loop: a callback may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (nowActive) {
      if (!c->created_) {
        if (c->inBatch_) continue;  // the open construction batch creates it
        c->created_ = true;
        c->onCreate();
      }
      if (c->enabled_ && isActiveInTree()) c->onEnable();
    } else if (c->created_ && c->enabled_) {
      c->onDisable();
    }
  }
}

Component& SceneObject::attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->object_ = this;
  components_.push_back(std::move(component));
  Engine& engine = scene_->engine();
  engine.registerComponent(*c);
  return *c;
}

void SceneObject::removeComponent(Component* c) {
  components_.erase(std::remove_if(components_.begin(), components_.end(),
                                   [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                    components_.end());
}

bool SceneObject::keptAcrossLoads() const { return scene_ == &scene_->engine().persistentScene(); }

void SceneObject::onParentChanged() {
  Transform* p = transform_.parent();
  if (p && &p->object().scene() != scene_) scene_->transferSubtree(*this, p->object().scene());
  refreshActivation();
}

}  // namespace openride
