/*
 * Provides componentwise arithmetic on a float pair, plus length, dot product and clamped blend.
 * Operators return new values, except the compound assignments, which change the vector in place.
 */
#pragma once
// Two-component vector, used for screen positions and joystick axes.
#include <cmath>
#include <ostream>

namespace openride {

struct Vec2 {
  float x = 0, y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // A zero s is not checked here; normalized() tests the length before it divides.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
  // Exact comparison: values that differ only by rounding are unequal, and a NaN component equals
  // nothing, itself included.
  constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

  float length() const { return std::sqrt(x * x + y * y); }
  // Avoids the square root, which is enough for comparing lengths against a squared limit.
  constexpr float sqrLength() const { return x * x + y * y; }
  Vec2 normalized() const {
    float l = length();
    // Vectors of length 1e-5 or less come back as zero, not as a unit vector.
    return l > 1e-5f ? *this / l : Vec2{};
  }
  static constexpr float dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
  static float distance(const Vec2& a, const Vec2& b) { return (a - b).length(); }
  static constexpr Vec2 lerp(const Vec2& a, const Vec2& b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Vec2& v) {
  return out << '(' << v.x << ", " << v.y << ')';
}

}  // namespace openride
