#include "core/anim/RigConstraint.h"

#include "core/math/MathUtil.h"

namespace openride {

float RigConstraint::effectiveWeight(float rigWeight) const {
  return math::clamp01(weight) * math::clamp01(rigWeight);
}

}  // namespace openride
