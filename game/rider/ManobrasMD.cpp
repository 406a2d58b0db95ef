/*
 * Turns the bike's pitch, read from CairdaBAKES, into a progress value that drives one trick's
 * pose. When progress leaves 0, StartAnimation() moves the limb targets onto the trick's poses and
 * silences the normal rider animation and IK; when it returns to 0, StopAnimation() undoes this.
 * In between, progress sets the constraint weights and the handlebar angle. The rest poses must be
 * recorded before the first pose is applied, as they are what gets restored.
 */
#include "game/rider/ManobrasMD.h"

#include <algorithm>

#include "core/physics/Physics.h"
#include "core/time/Time.h"
#include "game/rider/CairdaBAKES.h"
#include "game/rider/HandController.h"
#include "game/rider/MotoAnimController.h"
#include "game/rider/MotoProceduralIKHandler.h"

namespace openride::rider {

void ManobrasMD::onCreate() { findParts(); }

// Runs its body once: a second pass during a trick would record the trick's pose as the rest pose.
// Without a parent found_ stays false, so StartAnimation() can try again.
void ManobrasMD::findParts() {
  if (found_) return;
  Transform* bike = transform().parent();
  if (!bike) return;
  SceneObject& b = bike->object();
  mt = Ref<bike::fisicaBIKES>(b.component<bike::fisicaBIKES>());
  ms = Ref<CairdaBAKES>(b.component<CairdaBAKES>());
  mAnim = Ref<MotoAnimController>(b.componentInSubtree<MotoAnimController>(true));
  mIK = Ref<MotoProceduralIKHandler>(b.componentInSubtree<MotoProceduralIKHandler>(true));
  for (Limb& limb : limbs) {
    if (!limb.limbToMove) continue;
    Transform& t = limb.limbToMove->transform();
    limb.firstParent = Ref<Transform>(t.parent());
    limb.firstPosition = t.localPosition();
    limb.firstRotation = t.localEuler();
  }
  found_ = true;
}

void ManobrasMD::onUpdate() {
  if (!ms) return;
  advanceProgress(ms->wheelieAngle);
  const bool posed = progress > 0;
  // Acts only on the change, so limbs are reparented once per trick and not every frame.
  if (posed != last) {
    if (posed) StartAnimation();
    else StopAnimation();
  }
  last = posed;

  // At rest the constraints pull fully, as the riding pose needs.
  const float weight = posed ? progress : 1.0f;
  for (Limb& limb : limbs) {
    if (limb.tIk) limb.tIk->weight = weight;
    if (limb.mIk) limb.mIk->weight = weight;
  }
  if (!onTrick) return;
  for (Limb& limb : limbs) {
    if (limb.willTouchGround) pressOntoGround(limb);
  }
}

void ManobrasMD::advanceProgress(float wheelieAngle) {
  if (mode == Mode::AfterValue) {
    // 3 per second: a third of a second to full pose and as long back.
    const float step = 3 * Time::delta();
    progress = wheelieAngle >= start ? std::min(progress + step, 1.0f) : std::max(progress - step, 0.0f);
    return;
  }
  // With start 20 and end 60, a pitch of 30 gives (30 - 20) / 40 = 0.25; below 20 it stays 0 and
  // above 60 it stays 1.
  progress = std::clamp((wheelieAngle - start) / (end - start), 0.0f, 1.0f);
}

void ManobrasMD::pressOntoGround(Limb& limb) {
  if (!limb.limbToMove || !limb.moveTo) return;
  // From half a metre above the pose, 0.56 m down: the road just under the
  // pose is found, a kerb or a gap beyond it is not.
  const Vec3 from = limb.moveTo->transform().position() + Vec3::up() * 0.5f;
  physics::RaycastHit hit;
  Transform& t = limb.limbToMove->transform();
  // For a pose at height 1.0 the ray runs from 1.5 down to 0.94. Road at 0.96 puts the foot at
  // 1.01; with no hit it stays on the pose.
  if (physics::Physics::raycast(from, Vec3::down(), 0.56f, hit, physics::Physics::kAllLayers)) {
    t.setPosition(hit.point + Vec3::up() * 0.05f);  // the sole's thickness
  } else {
    t.setPosition(limb.moveTo->transform().position());
  }
}

void ManobrasMD::onLateUpdate() {
  if (!mt) return;
  if (willDisableHandles && onTrick) {
    // Written in the late update, with the turn growing with progress: at 0.5 and a setting of 30
    // degrees the bar is turned by 15.
    mt->disableHandles = true;
    if (mt->motoGeometry.handles)
      mt->motoGeometry.handles->transform().setLocalRotation(
          Quat::angleAxis(progress * handleRotationWhenDisabled, mt->RotationAxis));
  } else {
    mt->disableHandles = false;
  }
}

void ManobrasMD::onDisable() {
  // A bike going away takes its rider's targets with it: nothing to put back.
  if (!found_ || !mt || object().destroyRequested() || mt->object().destroyRequested()) return;
  // A disabled trick gets no more updates to see its progress fall to 0, so the limbs are put back
  // here.
  StopAnimation();
}

void ManobrasMD::StartAnimation() {
  findParts();
  onTrick = true;
  if (mAnim) mAnim->disable = true;
  if (mIK) mIK->setEnabled(false);
  for (Limb& limb : limbs) {
    if (!limb.limbToMove) continue;
    Transform& t = limb.limbToMove->transform();
    t.setParent(limb.parent.get());
    // Set in world space after the reparenting, so the target lands on the pose whatever its new
    // parent is.
    if (limb.moveTo) t.setPositionAndRotation(limb.moveTo->transform().position(), limb.moveTo->transform().rotation());
    if (limb.hand) limb.hand->isHandOpen = true;
  }
}

void ManobrasMD::StopAnimation() {
  onTrick = false;
  if (mAnim) mAnim->disable = false;
  if (mIK) mIK->setEnabled(true);
  for (Limb& limb : limbs) {
    if (!limb.limbToMove) continue;
    Transform& t = limb.limbToMove->transform();
    // The parent comes first because the recorded position and rotation are local to it.
    if (limb.firstParent) t.setParent(limb.firstParent.get());
    t.setLocalPosition(limb.firstPosition);
    t.setLocalRotation(Quat::euler(limb.firstRotation));
    if (limb.tIk) limb.tIk->weight = 1;
    if (limb.mIk) limb.mIk->weight = 1;
    if (limb.hand) limb.hand->isHandOpen = false;
  }
  if (mt) mt->disableHandles = false;
}

}  // namespace openride::rider
