/*
 * Keeps keys in time order and samples between them. The constructor sorts and addKey inserts in
 * place, because evaluate finds its segment by binary search and would pick wrong neighbours in an
 * unsorted list.
 */
#include "core/math/Curve.h"

#include <algorithm>
#include <cmath>

namespace openride {

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

Curve Curve::linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::constant(float t0, float t1, float value) { return Curve({{t0, value, 0, 0}, {t1, value, 0, 0}}); }

void Curve::addKey(const CurveKey& key) {
  // A key with an existing time goes after its equals, matching the stable sort in the
  // constructor.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const CurveKey& k) { return t < k.time; });
  keys_.insert(at, key);
}

float Curve::evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The end checks above leave a time strictly inside the range, so both neighbours exist.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
  const CurveKey& b = *next;
  const CurveKey& a = *(next - 1);
  float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  // An infinite tangent marks a stepped segment: hold the left key's value.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  float s = (time - a.time) / span;
  // Tangents are slopes per unit of time, so they are scaled by span to suit s. Keys (0, 0) and
  // (2, 4) with slope 2 give 0.5 + 2 - 0.5 = 2 at time 1.
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace openride
