#pragma once

namespace openride {

/// Where a text sits in its rectangle (values as scene files write them).
enum class TextAlign {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

}  // namespace openride
