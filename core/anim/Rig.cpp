#include "core/anim/Rig.h"

#include "core/anim/RigConstraint.h"
#include "core/math/MathUtil.h"
#include "core/scene/SceneObject.h"

namespace openride::anim {
namespace {

// Every constraint below `t` into `all`, and those that run (enabled, on an
// active object) into `running` too. Whether an object is active comes down
// the walk, so no object is tested up to the scene's root.
void collect(const Transform& t, bool isRigRoot, bool activeAbove, std::vector<RigConstraint*>* all,
             std::vector<RigConstraint*>& running) {
  const SceneObject& o = t.object();
  if (!isRigRoot && o.component<Rig>()) return;
  const bool active = activeAbove && o.isActiveOwn();
  if (!active && !all) return;
  for (auto& c : o.components()) {
    auto* constraint = dynamic_cast<RigConstraint*>(c.get());
    if (!constraint || constraint->destroyRequested()) continue;
    if (all) all->push_back(constraint);
    if (active && constraint->enabled()) running.push_back(constraint);
  }
  for (Transform* child : t.children()) collect(*child, false, active, all, running);
}

bool activeAboveRig(const Transform& rig) {
  const Transform* parent = rig.parent();
  return !parent || parent->object().isActiveInTree();
}

}  // namespace

std::vector<RigConstraint*> Rig::constraints(bool includeInactive) const {
  std::vector<RigConstraint*> all;
  std::vector<RigConstraint*> running;
  collect(transform(), true, activeAboveRig(transform()), includeInactive ? &all : nullptr, running);
  return includeInactive ? all : running;
}

// Position and rotation apart: a clip that keys only the rotation of a bone
// whose position a constraint moves must not make the solved position the
// next frame's input.
void Rig::takeInput(DrivenPose& pose, Transform& t, bool known) {
  if (known && t.localPosition() == pose.writtenPosition) t.setLocalPosition(pose.inputPosition);
  else pose.inputPosition = t.localPosition();
  if (known && t.localRotation() == pose.writtenRotation) t.setLocalRotation(pose.inputRotation);
  else pose.inputRotation = t.localRotation();
}

void Rig::restoreInputs() {
  for (auto& [id, pose] : driven_) {
    if (Transform* t = pose.transform.get()) takeInput(pose, *t, true);
  }
}

void Rig::solve() {
  // Every constraint's bones, also those of switched-off constraints: turning
  // one off gives its bones back their un-solved pose.
  std::vector<RigConstraint*> all;
  std::vector<RigConstraint*> running;
  collect(transform(), true, activeAboveRig(transform()), &all, running);
  std::vector<Transform*> bones;
  for (RigConstraint* c : all) c->drivenTransforms(bones);

  for (auto& [id, pose] : driven_) pose.seen = false;
  for (Transform* t : bones) {
    auto [it, fresh] = driven_.try_emplace(t->instanceId());
    DrivenPose& pose = it->second;
    if (pose.seen) continue;  // two constraints on one bone (a foot on the peg and on the ground)
    pose.seen = true;
    pose.transform = t;
    takeInput(pose, *t, !fresh);
  }
  std::erase_if(driven_, [](const auto& entry) { return !entry.second.seen; });

  if (math::clamp01(weight) > 0) {
    for (RigConstraint* c : running) c->solve(weight);
  }
  for (auto& [id, pose] : driven_) {
    if (Transform* t = pose.transform.get()) {
      pose.writtenPosition = t->localPosition();
      pose.writtenRotation = t->localRotation();
    }
  }
}

void Rig::onDisable() {
  // A rig switched off hands its bones back as animation (or game code) left them.
  restoreInputs();
  driven_.clear();
}

}  // namespace openride::anim
