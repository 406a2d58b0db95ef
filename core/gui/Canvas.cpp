#include "core/gui/Canvas.h"

#include <cmath>

#include "core/math/MathUtil.h"

namespace openride::gui {

float Canvas::scaleFactor(Vec2 screen) const {
  if (!scaleWithScreen || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
  // Blending the logarithms keeps a 2x wider and 2x taller screen symmetrical around 1.
  float logW = std::log2(screen.x / referenceResolution.x);
  float logH = std::log2(screen.y / referenceResolution.y);
  return std::exp2(math::lerpUnclamped(logW, logH, math::clamp01(heightWeight)));
}

}  // namespace openride::gui
