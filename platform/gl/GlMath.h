#pragma once
// 4x4 matrices for the renderer, column-major as OpenGL reads them. View
// space keeps the game's axes: x right, y up, z forward into the screen.
#include <array>
#include <cmath>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"

namespace openride::gl {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
  const float* data() const { return m.data(); }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(i, k) * o.at(k, j);
        r.at(i, j) = s;
      }
    }
    return r;
  }
  Vec3 toWorldPoint(const Vec3& p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }

  /// Translation, rotation, then scale applied to a point: T * R * S.
  static Mat4 trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat4 r;
    Vec3 cols[3] = {q * Vec3{s.x, 0, 0}, q * Vec3{0, s.y, 0}, q * Vec3{0, 0, s.z}};
    for (int c = 0; c < 3; ++c) {
      r.at(0, c) = cols[c].x;
      r.at(1, c) = cols[c].y;
      r.at(2, c) = cols[c].z;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  /// World to view for an eye at `eye` turned by `q` (looking along its +z).
  static Mat4 view(const Vec3& eye, const Quat& q) {
    Mat4 r;
    Vec3 axes[3] = {q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}};
    for (int row = 0; row < 3; ++row) {
      r.at(row, 0) = axes[row].x;
      r.at(row, 1) = axes[row].y;
      r.at(row, 2) = axes[row].z;
      r.at(row, 3) = -(axes[row].x * eye.x + axes[row].y * eye.y + axes[row].z * eye.z);
    }
    return r;
  }
  /// Perspective with +z forward in view space onto OpenGL's clip space.
  static Mat4 perspective(float fovYDegrees, float aspect, float near, float far) {
    Mat4 r;
    float f = 1.f / std::tan(fovYDegrees * 0.5f * 0.017453292f);
    r.m.fill(0);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (far + near) / (far - near);
    r.at(2, 3) = -2 * far * near / (far - near);
    r.at(3, 2) = 1;
    return r;
  }
  /// A box of view space onto clip space (+z forward).
  static Mat4 ortho(float l, float r_, float b, float t, float n, float f) {
    Mat4 r;
    r.at(0, 0) = 2 / (r_ - l);
    r.at(1, 1) = 2 / (t - b);
    r.at(2, 2) = 2 / (f - n);
    r.at(0, 3) = -(r_ + l) / (r_ - l);
    r.at(1, 3) = -(t + b) / (t - b);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
  }
};

}  // namespace openride::gl
