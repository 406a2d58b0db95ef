#include "game/bike/SuspensaodaBIKES.h"

#include <algorithm>
#include <cmath>

#include "core/math/MathUtil.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::bike {

float suspensionAngleBetween(const Quat& a, const Quat& b) {
  const float d = std::min(std::fabs(Quat::dot(a, b)), 1.0f);
  if (d > 0.999999f) return 0;
  return 2.0f * std::acos(d) * math::kRad2Deg;
}

void SuspensaodaBIKES::onStart() {
  Controladordamoto = Ref<fisicaBIKES>(component<fisicaBIKES>());
  if (!requireFields({{"fSuspension", fSuspension}, {"rSuspension", rSuspension}, {"Controladordamoto", Controladordamoto}}))
    return;
  if (net::NetManager* manager = net::NetManager::find()) {
    t = manager->onTick.addListener([this] { tick(); });
    tickSource_ = Ref<net::NetManager>(manager);
  }

  auto* frontJoint = fSuspension->component<physics::ConfigurableJoint>();
  auto* rearJoint = rSuspension->component<physics::ConfigurableJoint>();
  if (enable) {
    if (frontJoint) {
      frontJoint->yMotion = physics::JointMotion::Limited;
      // 1 cm of free travel, then a stiff spring: the drive does the real work.
      fLimit.limit = 0.01f;
      fLimit.bounciness = 0;
      fLimit.contactDistance = 0;
      frontJoint->linearLimit = fLimit;
      fSpring.spring = 10000;
      fSpring.damper = 500;
      frontJoint->linearLimitSpring = fSpring;
      fDrive.positionSpring = frontSpring;
      fDrive.positionDamper = frontDamper;
      fDrive.maximumForce = math::kInfinity;
      fDrive.useAcceleration = false;
      frontJoint->yDrive = fDrive;
      frontJoint->applySettings();
    }
    if (rearJoint) {
      rearJoint->angularXMotion = physics::JointMotion::Free;
      rDrive.positionSpring = rearSpring;
      rDrive.positionDamper = rearDamper;
      rDrive.maximumForce = math::kInfinity;
      rearJoint->angularXDrive = rDrive;
      rearJoint->applySettings();
    }
  } else {
    if (frontJoint) {
      frontJoint->yMotion = physics::JointMotion::Locked;
      frontJoint->applySettings();
    }
    if (rearJoint) {
      rearJoint->angularXMotion = physics::JointMotion::Locked;
      rearJoint->applySettings();
    }
  }
  if (spring) initialSpringScale = spring->transform().localScale();
  fSuspensionInitialPos = fSuspension->transform().localPosition();
  rSuspensionAngleInitialRot = rSuspension->transform().localRotation();
}

void SuspensaodaBIKES::tick() {
  if (!isOwner()) return;
  fSuspensionElevation = Vec3::distance(fSuspension->transform().localPosition(), fSuspensionInitialPos);
  rSuspensionAngle = suspensionAngleBetween(rSuspensionAngleInitialRot, rSuspension->transform().localRotation());
}

void SuspensaodaBIKES::onUpdate() {
  if (enable) {
    // The handlebar is the bike controller's to require; a bike refused for want of one leaves the fork alone.
    if (frontSuspensionMesh && Controladordamoto->motoGeometry.handles)
      frontSuspensionMesh->transform().setRotation(Controladordamoto->motoGeometry.handles->transform().rotation());
    if (spring) {
      // The swingarm's angle as the world sees it, so a bike pitched nose down
      // squashes the drawn spring as a swingarm swung up does.
      const float angle = rSuspension->transform().toEuler().x;
      // Within the working range the spring shortens by up to its whole rest length at 20°.
      if (angle > 0 && angle < 20) {
        spring->transform().setLocalScale(
            {initialSpringScale.x, initialSpringScale.y - math::clamp01(angle / 20), initialSpringScale.z});
      }
    }
  }
  if (!isOwner()) {
    rSuspension->transform().setLocalRotation(rSuspensionAngleInitialRot *
                                              Quat::angleAxis(rSuspensionAngle.value(), Vec3::right()));
    fSuspension->transform().setLocalPosition(fSuspensionInitialPos + fSuspensionDirection * fSuspensionElevation.value());
  }
}

void SuspensaodaBIKES::onDestroy() {
  if (tickSource_) tickSource_->onTick.removeListener(t);
}

}  // namespace openride::bike
