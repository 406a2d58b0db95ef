#include "game/rider/MotoProceduralIKHandler.h"

#include <algorithm>

#include "core/math/Quat.h"
#include "core/time/Time.h"
#include "game/rider/MotoAnimController.h"

namespace openride::rider {

namespace {

float clampTo(float v, const Vec2& range) { return v < range.x ? range.x : (v > range.y ? range.y : v); }

}  // namespace

void MotoProceduralIKHandler::onCreate() { findParts(); }

void MotoProceduralIKHandler::onStart() {
  // A rider built after its bike, or a template whose parts came in late.
  if (!motoAnimController || !chestIKTarget) findParts();
  requireFields({{"Controladordamoto", Controladordamoto},
                 {"motoAnimController", motoAnimController},
                 {"chestIKTarget", chestIKTarget}});
}

void MotoProceduralIKHandler::findParts() {
  if (Transform* parent = transform().parent())
    Controladordamoto = Ref<bike::fisicaBIKES>(parent->object().component<bike::fisicaBIKES>());
  motoAnimController = Ref<MotoAnimController>(component<MotoAnimController>());
  if (!motoAnimController) return;
  MotoAnimController& a = *motoAnimController;
  if (a.chestIK) {
    chestRange = Ref<anim::TwoBoneIKConstraint>(a.chestIK->component<anim::TwoBoneIKConstraint>());
    if (chestRange) chestIKTarget = chestRange->data.target;
  }
  if (a.hipIK) hipRange = Ref<anim::MultiParentConstraint>(a.hipIK->component<anim::MultiParentConstraint>());
  if (a.headIK) headRange = Ref<anim::MultiAimConstraint>(a.headIK->component<anim::MultiAimConstraint>());
  if (chestIKTarget) {
    chestOffset = chestIKTarget->localPosition();
    initialChestRotationX = chestIKTarget->toEuler().x;
  }
}

void MotoProceduralIKHandler::takeRiderLean(float forwardLean, float sidewaysLean, bool onWheelie) {
  leanFowardAngle = forwardLean;
  leanSidewaysAngle = sidewaysLean;
  isOnWheelie = onWheelie;
}

void MotoProceduralIKHandler::onUpdate() {
  setWeights();
  if (isOwner()) {
    // The pitch goes out a frame late: it is measured in the pose below.
    turnAngleXNV = turnAngleX;
    stuntModeBodyNV = stuntModeBody;
    wheelieFactorNV = wheelieFactor;
    impactDirectionNV = impactDirection;
    float pitch = Controladordamoto->transform().toEuler().x;
    if (pitch > 180) pitch -= 360;
    turnAngleX = pitch;
    pose({0.25f, wheelieFactor, impactDirection, turnAngleX, stuntModeBody, -1});
  } else {
    // A copy leans its chest further and turns it the other way for the same lean.
    pose({0.35f, wheelieFactorNV.value(), impactDirectionNV.value(), turnAngleXNV.value(), stuntModeBodyNV.value(),
          1});
  }
}

void MotoProceduralIKHandler::setWeights() {
  const float scaledSpeed = Controladordamoto->pickUpSpeed.value();
  if (chestRange) chestRange->weight = clampTo(scaledSpeed, chestIKRange);
  if (hipRange) hipRange->weight = clampTo(scaledSpeed, hipIKRange);
  if (headRange) headRange->weight = clampTo(motoAnimController->speed.value(), headIKRange);
}

void MotoProceduralIKHandler::pose(const PoseInputs& in) {
  const float L = Controladordamoto->customLeanAxis.value();
  const bool W = isOnWheelie.value();
  const float S = leanSidewaysAngle.value();
  const float F = leanFowardAngle.value();
  Transform& chest = *chestIKTarget;

  const Vec3 pushed{chestOffset.x - in.sideShift * L + 0.05f * in.impact.x,
                    chestOffset.y + in.wheelieHeight + 0.05f * in.impact.y, chestOffset.z + 0.05f * in.impact.z};
  // The target keeps its distance from the rider's origin and swings on that sphere.
  const float P = W ? 0.0f : rotationOffset.x;
  const float reach = pushed.length();
  chest.setLocalPosition(Quat::euler(P, 0, S) * Vec3::up() * reach);

  const float yaw = Controladordamoto->transform().toEuler().y;
  const Quat computed =
      Quat::euler(initialChestRotationX + in.pitch, yaw - 0.1f * L + in.yawLeanSign * S, 0.5f * L + S);
  chest.setRotation(Quat::lerp(computed, chest.rotation(), in.keepRotation));

  // The roll by a third of the lean comes first, then the pitch.
  transform().setLocalRotation(Quat::euler(F + P, 0, 0) * Quat::euler(0, 0, S / 3));

  const float depth = W ? MaxMin.x : MaxMin.y;
  Vec3 local = transform().localPosition();
  local.z += (-depth - local.z) * 5 * Time::delta();  // not clamped
  transform().setLocalPosition(local);
}

}  // namespace openride::rider
