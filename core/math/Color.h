/*
 * Holds a colour as four plain floats whose arithmetic treats alpha like the other channels and
 * clamps nothing. The blend is built from those operators, and the HSV conversions are the only
 * members defined out of line.
 */
#pragma once
// Linear RGBA colour with components in [0, 1] (values above 1 are allowed for emission).
#include <ostream>

namespace openride {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  // Leaving out alpha gives an opaque colour.
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  // Alpha scales too: half of opaque white is (0.5, 0.5, 0.5, 0.5).
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  // Components may go negative, which lerp needs for its y - x step; two opaque colours differ by
  // alpha 0.
  constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  /// Component-wise exact equality (r, g, b and a).
  constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  constexpr bool operator!=(const Color& o) const { return !(*this == o); }

  static constexpr Color lerp(const Color& x, const Color& y, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return x + (y - x) * t;
  }
  /// Hue, saturation and value each in [0, 1].
  static Color fromHSV(float h, float s, float v, float alpha = 1);
  // Alpha is not reported, so a caller that converts back must pass it to fromHSV itself.
  void toHSV(float& h, float& s, float& v) const;
};

inline std::ostream& operator<<(std::ostream& out, const Color& c) {
  return out << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace openride
