#pragma once
// The pose a client-authoritative NetTransform sends: position, rotation and
// scale. It serialises itself (position 12 bytes, rotation 16, then 0 for a
// unit scale or 1 and the scale's 12) and compares with tolerances, so that
// jitter below what anyone could see sends nothing.
#include "core/math/Quat.h"
#include "core/math/Vec3.h"

namespace openride::net {

class ByteReader;
class ByteWriter;

struct NetTransformState {
  Vec3 position{};
  Quat rotation{};
  Vec3 scale{1, 1, 1};

  /// Smallest move that counts as a change (metres): 1 mm.
  static constexpr float kPositionTolerance = 0.001f;
  /// Smallest turn that counts as a change (degrees).
  static constexpr float kRotationToleranceDegrees = 0.01f;
  /// Smallest scale change that counts.
  static constexpr float kScaleTolerance = 0.001f;

  void serialize(ByteWriter& out) const;
  /// False when the bytes are short or hold a non-finite number.
  bool deserialize(ByteReader& in);
  /// The state's own comparison: equal within the tolerances above.
  bool sameAs(const NetTransformState& other) const;
};

}  // namespace openride::net
