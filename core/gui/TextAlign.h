#pragma once

namespace openride {

/// Where a text sits in its rectangle (values as scene files write them).
enum class TextAlign {
  TopLeft, Top, TopRight,
  Left, Center, Right,
  BottomLeft, Bottom, BottomRight,
};

}  // namespace openride
