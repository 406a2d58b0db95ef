#include "game/cameras/TrocarCamera.h"

#include <cmath>

#include "core/math/MathUtil.h"
#include "core/time/Time.h"
#include "game/rider/CairdaBAKES.h"

namespace openride::cameras {

void TrocarCamera::onCreate() {
  defineOperation("SwitchCamera", &TrocarCamera::SwitchCamera);
  defineOperation("TACAMERA1", &TrocarCamera::TACAMERA1);
  defineOperation("TACAMERA2", &TrocarCamera::TACAMERA2);
}

void TrocarCamera::onStart() {
  camera1 = Ref<render::Camera>(render::Camera::main());
  // Another rider's bike joining the room must not turn the local rider's
  // view back to the chase camera: only the rider's own bike shows it.
  bike::fisicaBIKES* own = nullptr;
  if (Transform* parent = transform().parent()) own = parent->object().component<bike::fisicaBIKES>();
  if (camera1 && (!own || own->isOwner())) camera1->object().setActive(true);
  if (camera2) camera2->object().setActive(false);
  mt = bike::fisicaBIKES::Owner;
}

void TrocarCamera::SwitchCamera() {
  rider::CairdaBAKES* crash = nullptr;
  if (Transform* parent = transform().parent()) crash = parent->object().component<rider::CairdaBAKES>();
  if (crash && crash->dislodged.value()) return;
  isCamera1Active = !isCamera1Active;
  if (camera1) camera1->object().setActive(isCamera1Active);
  if (camera2) camera2->object().setActive(!isCamera1Active);
  if (isCamera1Active) TACAMERA2();
  else TACAMERA1();
}

void TrocarCamera::TACAMERA1() { showBackpacks(false); }

void TrocarCamera::TACAMERA2() { showBackpacks(true); }

void TrocarCamera::showBackpacks(bool shown) {
  if (!CairdaBAKES) return;
  for (Ref<SceneObject>& pack : CairdaBAKES->Mochila) {
    if (pack) pack->setActive(shown);
  }
}

void TrocarCamera::onUpdate() {
  if (!camera2) return;
  float tilt = angle * math::kDeg2Rad;
  if (mt && mt->isOnWheelie) {
    // 20 degrees less than the nose is up: the view stays on the road ahead.
    const Transform& bike = mt->transform();
    const Vec3 level = Quat::euler(0, bike.toEuler().y, 0) * Vec3::forward();
    tilt = (Vec3::angle(level, bike.forward()) - 20) * math::kDeg2Rad;
  }
  Transform& view = camera2->transform();
  // Not clamped: a long frame overshoots the tilt.
  view.setLocalRotation(
      Quat::lerpUnclamped(view.localRotation(), Quat::angleAxis(tilt * math::kRad2Deg, Vec3::right()), Time::delta() * 5));
}

}  // namespace openride::cameras
