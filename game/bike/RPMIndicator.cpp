/*
 * Shows a body's speed each frame on whichever of the bar and label is set.
 */
#include "game/bike/RPMIndicator.h"

#include <string>

#include "core/math/MathUtil.h"

namespace openride::bike {

void RPMIndicator::onUpdate() {
  const float speed = rb ? rb->velocity().length() : 0.0f;
  if (rpmImage) rpmImage->fillAmount = math::clamp01(speed / maxSpeed);
  // The cast drops the fraction: 9.99 m/s at 3.6 shows 35.
  if (painel) painel->setText(std::to_string(static_cast<long long>(speed * multiplier)));
}

}  // namespace openride::bike
