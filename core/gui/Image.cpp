/*
 * Turns the image's settings into at most one draw-list entry, and into none when it is
 * transparent or its fill is zero.
 */
#include "core/gui/Image.h"

#include "core/math/MathUtil.h"

namespace openride::gui {

void Image::setFillAmount(float amount) { fillAmount = math::clamp01(amount); }

void Image::draw(GuiDrawList& list, const Rect& r, float) {
  if (color.a <= 0) return;
  float amount = filled ? math::clamp01(fillAmount) : 1.f;
  if (amount <= 0) return;
  // A picture in memory wins over the file: the path is then passed empty.
  const std::string& path = picture_ ? std::string() : picturePath;
  if (filled && fillShape == FillShape::Radial) {
    list.addRadialFill(r, amount, color, picture_, path);
    return;
  }
  Rect shown = r;
  Rect uv{0, 0, 1, 1};
  if (filled && fillShape == FillShape::Horizontal) {
    shown.width *= amount;
    uv.width = amount;
  } else if (filled && fillShape == FillShape::Vertical) {
    shown.height *= amount;
    // Picture rows count from the top, so an amount of 0.25 shows rows 0.75 to 1, cropped rather
    // than squashed.
    uv.y = 1 - amount;  // the lower part of the picture
    uv.height = amount;
  }
  list.addImage(shown, uv, color, picture_, path);
}

}  // namespace openride::gui
