/*
 * Rectangle arithmetic shared by layout, clipping and hit tests, as plain values that touch no
 * other state.
 */
#pragma once
// An axis-aligned rectangle in screen pixels (origin bottom-left, y up).
#include <algorithm>

#include "core/math/Vec2.h"

namespace openride::gui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  // All four edges count as inside, so two rectangles that share an edge both contain a point on
  // it.
  bool contains(Vec2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
  bool empty() const { return width <= 0 || height <= 0; }
  /// 0..1 position of `p` across the rectangle (unclamped).
  Vec2 normalized(Vec2 p) const {
    // A side without length gives 0 instead of a division by zero.
    return {width > 0 ? (p.x - x) / width : 0.f, height > 0 ? (p.y - y) / height : 0.f};
  }
  // Rectangles that lie apart give a zero side, not a negative one: spans 0..10 and 20..30 give x
  // 20, width 0.
  static Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  bool operator==(const Rect& o) const = default;
};

}  // namespace openride::gui
