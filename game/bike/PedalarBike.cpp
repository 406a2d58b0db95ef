/*
 * Turns the part each frame by the distance the body covered in it.
 */
#include "game/bike/PedalarBike.h"

#include "core/scene/Transform.h"
#include "core/time/Time.h"

namespace openride::bike {

void PedalarBike::onStart() { requireFields({{"rb", rb}}); }

void PedalarBike::onUpdate() {
  // A length has no sign, so rolling backwards spins the part the same way.
  const float speed = rb->velocity().length();
  transform().rotate(rotationAxis, speed * rotationSpeedMultiplier * Time::delta(), Space::Self);
}

}  // namespace openride::bike
