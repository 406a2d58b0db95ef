/*
 * Writes the yaw while keeping the x and z angles, then advances it by frame time for the next
 * frame.
 */
#include "game/world/RotateInYAxis.h"

#include "core/math/Quat.h"
#include "core/scene/Transform.h"
#include "core/time/Time.h"

namespace openride::world {

void RotateInYAxis::onUpdate() {
  const Vec3 e = transform().toEuler();
  transform().setRotation(Quat::euler(e.x, angle, e.z));
  angle += Time::delta() * rotationsPerSecond * 2 * 3.1415927f;
}

}  // namespace openride::world
