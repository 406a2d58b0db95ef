/*
 * Turns the heading by the pending horizontal input, then places the camera on the blended orbit
 * around the target and aims it.
 */
#include "core/render/FreeLookRig.h"

#include <cmath>

#include "core/math/MathUtil.h"
#include "core/math/Quat.h"

namespace openride::render {

RigOrbit FreeLookRig::currentOrbit() const {
  float v = math::clamp01(verticalAxis);
  const RigOrbit& top = orbits[0];
  const RigOrbit& mid = orbits[1];
  const RigOrbit& bottom = orbits[2];
  // At 0.75 the upper half gives t = 0.5, so the default orbits blend to height 3.5 and radius
  // 2.375.
  if (v < 0.5f) {
    float t = v * 2;
    return {math::lerp(bottom.height, mid.height, t), math::lerp(bottom.radius, mid.radius, t)};
  }
  float t = (v - 0.5f) * 2;
  return {math::lerp(mid.height, top.height, t), math::lerp(mid.radius, top.radius, t)};
}

Vec3 FreeLookRig::cameraPosition() const {
  Transform* target = follow.get();
  if (!target) return transform().position();
  RigOrbit o = currentOrbit();
  return target->position() + Quat::euler({0, heading, 0}) * Vec3{0, o.height, -o.radius};
}

void FreeLookRig::onLateUpdate() {
  heading = std::fmod(heading + horizontalAxis, 360.f);
  // fmod keeps the sign, so -10 is wrapped to 350.
  if (heading < 0) heading += 360.f;
  // Cleared before the target check, so input doesn't pile up while there is no target.
  horizontalAxis = 0;
  Transform* target = follow.get();
  if (!target) return;
  Transform* cam = moved.get() ? moved.get() : &transform();
  cam->setPosition(cameraPosition());
  Transform* look = lookAt.get() ? lookAt.get() : target;
  cam->lookAt(look->position());
}

}  // namespace openride::render
