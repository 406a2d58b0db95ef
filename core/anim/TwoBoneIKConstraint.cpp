/*
 * Each solve reads the world poses of three joints, a target and an optional hint, passes them to
 * solveTwoBone() as plain values, and writes back rotations only, so bone lengths are left to the
 * hierarchy. Offsets from the target are captured once, on the first solve with a valid chain, and
 * reused afterwards.
 */
#include "core/anim/TwoBoneIKConstraint.h"

#include "core/anim/TwoBoneSolver.h"
#include "core/log/Log.h"
#include "core/math/MathUtil.h"
#include "core/scene/SceneObject.h"

namespace openride::anim {

bool TwoBoneIKConstraint::chainIsValid(Transform& root, Transform& mid, Transform& tip) {
  if (&mid != &root && mid.isChildOf(root) && &tip != &mid && tip.isChildOf(mid)) return true;
  // Warns once per constraint, since an invalid chain would otherwise log on every solve.
  if (!warned_) {
    warned_ = true;
    log::warn("TwoBoneIKConstraint on `", object().name(), "`: `", tip.object().name(), "` must be below `",
              mid.object().name(), "`, which must be below `", root.object().name(), "`; the constraint does nothing");
  }
  return false;
}

void TwoBoneIKConstraint::solve(float rigWeight) {
  Transform* root = data.root.get();
  Transform* mid = data.mid.get();
  Transform* tip = data.tip.get();
  Transform* target = data.target.get();
  if (!root || !mid || !tip || !target || !chainIsValid(*root, *mid, *tip)) return;

  // Runs before the weight test, so a constraint that starts at weight 0 takes its offsets from
  // the pose at its first solve, not from the moment it fades in.
  if (!offsetsTaken_) {
    offsetsTaken_ = true;
    Quat inv = target->rotation().inverse();
    positionOffset_ = data.maintainTargetPositionOffset ? inv * (tip->position() - target->position()) : Vec3{};
    rotationOffset_ = data.maintainTargetRotationOffset ? inv * tip->rotation() : Quat::identity();
  }
  float w = effectiveWeight(rigWeight);
  if (w <= 0) return;

  TwoBoneChain chain{root->position(), mid->position(), tip->position(),
                     root->rotation(), mid->rotation(), tip->rotation()};
  TwoBoneGoal goal;
  goal.targetPosition = target->position() + target->rotation() * positionOffset_;
  goal.targetRotation = (target->rotation() * rotationOffset_).normalized();
  // Shares multiply: a position weight of 0.5 with w at 0.5 moves the goal a quarter of the way.
  goal.positionWeight = math::clamp01(data.targetPositionWeight) * w;
  goal.rotationWeight = math::clamp01(data.targetRotationWeight) * w;
  if (Transform* hint = data.hint.get()) {
    goal.hasHint = true;
    goal.hintPosition = hint->position();
    goal.hintWeight = math::clamp01(data.hintWeight) * w;
  }
  TwoBoneChain solved = solveTwoBone(chain, goal);
  // Parents first: each world rotation is set once its parent's is final.
  root->setRotation(solved.rootRotation);
  mid->setRotation(solved.midRotation);
  tip->setRotation(solved.tipRotation);
}

// Target and hint are left out because solve() only reads them; unset joints are skipped.
void TwoBoneIKConstraint::drivenTransforms(std::vector<Transform*>& out) const {
  for (const Ref<Transform>* r : {&data.root, &data.mid, &data.tip}) {
    if (Transform* t = r->get()) out.push_back(t);
  }
}

}  // namespace openride::anim
