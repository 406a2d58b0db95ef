/*
 * Places itself behind the target by heading alone, so the target's pitch and roll do not swing
 * it.
 */
#include "game/cameras/ZarvoCameraFollow.h"

#include "core/math/MathUtil.h"
#include "core/math/Quat.h"

namespace openride::cameras {

void ZarvoCameraFollow::onLateUpdate() {
  Transform* t = target.get();
  if (!t) return;
  Transform& self = transform();
  Vec3 offset = Quat::euler(0, t->toEuler().y, 0) * Vec3(0, height, scale * -distance);
  Vec3 p = self.position();
  // At 0.125 an 8 m gap shrinks to 7 m in one frame.
  self.setPosition(p + (t->position() + offset - p) * math::clamp01(smoothSpeed));
  self.lookAt(t->position() + Vec3(0, lookAtHeight, 0));
  self.setLocalScale(Vec3(scale, scale, scale));
}

}  // namespace openride::cameras
