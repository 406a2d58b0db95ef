#pragma once
#include "core/reflect/EnumNames.h"

namespace openride::gui {

/// Where a text sits in its rectangle (values as scene files write them).
enum class TextAlign {
  TopLeft, Top, TopRight,
  Left, Center, Right,
  BottomLeft, Bottom, BottomRight,
};
constexpr EnumNames<TextAlign, 9> describeEnum(TextAlign) {
  return {{{TextAlign::TopLeft, "topLeft"},
           {TextAlign::Top, "top"},
           {TextAlign::TopRight, "topRight"},
           {TextAlign::Left, "left"},
           {TextAlign::Center, "center"},
           {TextAlign::Right, "right"},
           {TextAlign::BottomLeft, "bottomLeft"},
           {TextAlign::Bottom, "bottom"},
           {TextAlign::BottomRight, "bottomRight"}}};
}

}  // namespace openride::gui
