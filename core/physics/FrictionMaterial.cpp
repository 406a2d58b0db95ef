/*
 * Blends one surface value from each side of a contact; 0.6 under Average with 0.5 under Multiply
 * gives 0.3.
 */
#include "core/physics/FrictionMaterial.h"

#include <algorithm>

namespace openride::physics {

float FrictionMaterial::combine(float a, float b, CombineMode ruleA, CombineMode ruleB) {
  // Relies on the declaration order of CombineMode.
  switch (std::max(ruleA, ruleB)) {
    case CombineMode::Average: return (a + b) * 0.5f;
    case CombineMode::Minimum: return std::min(a, b);
    case CombineMode::Multiply: return a * b;
    case CombineMode::Maximum: return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

}  // namespace openride::physics
