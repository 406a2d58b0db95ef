/*
 * Clamps both weights before multiplying, so 2 and 0.5 give 0.5.
 */
#include "core/anim/RigConstraint.h"

#include "core/math/MathUtil.h"

namespace openride::anim {

float RigConstraint::effectiveWeight(float rigWeight) const {
  return math::clamp01(weight) * math::clamp01(rigWeight);
}

}  // namespace openride::anim
