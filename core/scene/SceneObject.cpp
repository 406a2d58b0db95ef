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

void SceneObject::setActive(bool active) {
  if (activeOwn_ == active) return;
  activeOwn_ = active;
  refreshActivation();
}

void SceneObject::refreshActivation() {
  // The whole subtree's flags first, so a callback below sees every object's
  // true state, then the callbacks, parents before children.
  updateActiveInTree();
  notifyActivation();
}

void SceneObject::updateActiveInTree() {
  const Transform* parent = transform_.parent();
  activeInTree_ = activeOwn_ && (!parent || parent->object().activeInTree_);
  for (Transform* child : transform_.children()) child->object().updateActiveInTree();
}

void SceneObject::notifyActivation() {
  if (activeInTree_ != wasActiveInTree_) applyActivation(activeInTree_);
  // Index loop: a callback may add or re-parent children.
  const auto& children = transform_.children();
  for (std::size_t i = 0; i < children.size(); ++i) children[i]->object().notifyActivation();
}

void SceneObject::applyActivation(bool nowActive) {
  wasActiveInTree_ = nowActive;
  if (nowActive && !components_.empty()) scene_->engine().noteStartsDue();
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
  // The engine lets go of it first: no pass, search or batch may meet it freed.
  scene_->engine().retireComponent(*c);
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
