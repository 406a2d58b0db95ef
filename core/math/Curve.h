#pragma once
// A curve of keys with in and out tangents, evaluated as cubic Hermite
// segments and clamped to its first and last keys outside them.
#include <vector>

namespace openride {

struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<CurveKey> keys);
  /// A straight line from (t0, v0) to (t1, v1).
  static Curve linear(float t0, float v0, float t1, float v1);
  static Curve constant(float t0, float t1, float value);

  float evaluate(float time) const;
  const std::vector<CurveKey>& keys() const { return keys_; }
  void addKey(const CurveKey& key);
  bool empty() const { return keys_.empty(); }

 private:
  std::vector<CurveKey> keys_;  // sorted by time
};

}  // namespace openride
