/*
 * Converts colours between RGB and hue, saturation and value, with hue as a fraction of a full
 * turn split into six sectors.
 */
#include "core/math/Color.h"

#include <algorithm>
#include <cmath>

namespace openride {

Color Color::fromHSV(float h, float s, float v, float alpha) {
  // Hue is cyclic: 1.25 and -0.75 both become 0.25.
  h = h - std::floor(h);
  float c = v * s;
  float hp = h * 6.0f;
  float xx = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(hp) % 6) {
    case 0: r = c; g = xx; break;
    case 1: r = xx; g = c; break;
    case 2: g = c; b = xx; break;
    case 3: g = xx; b = c; break;
    case 4: r = xx; b = c; break;
    default: r = c; b = xx; break;
  }
  float m = v - c;
  return {r + m, g + m, b + m, alpha};
}

void Color::toHSV(float& h, float& s, float& v) const {
  float mx = std::max({r, g, b});
  float mn = std::min({r, g, b});
  float d = mx - mn;
  v = mx;
  s = mx > 0 ? d / mx : 0;
  if (d <= 0) {
    h = 0;
    return;
  }
  if (mx == r) h = std::fmod((g - b) / d, 6.0f);
  else if (mx == g) h = (b - r) / d + 2.0f;
  else h = (r - g) / d + 4.0f;
  h /= 6.0f;
  // Reds leaning to blue give a negative hue: (1, 0, 0.5) yields -0.5 / 6, about -0.083, stored as
  // 0.917.
  if (h < 0) h += 1.0f;
}

}  // namespace openride
