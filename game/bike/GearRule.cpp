/*
 * Turns a speed into a gear and a position within that gear's band.
 */
#include "game/bike/GearRule.h"

#include <cmath>

#include "core/math/MathUtil.h"

namespace openride::bike {

GearReading readGear(float speed, int numOfGears) {
  const float n = static_cast<float>(numOfGears);
  // With 5 gears, 12 m/s gives m = 3.4: gear 3, ratio 0.4.
  const float m = (speed + n) / n;
  GearReading out;
  if (!std::isfinite(m)) return out;
  float floored = std::floor(m);
  if (floored < 0.0f) floored = 0.0f;
  // Past the top band the gear holds at n and the ratio clamps to 1.
  if (floored > n) floored = n;
  out.gear = static_cast<int>(floored);
  out.ratio = math::clamp01(m - static_cast<float>(out.gear));
  return out;
}

}  // namespace openride::bike
