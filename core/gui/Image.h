#pragma once
// A picture (or a plain colour) filling its rectangle, tinted, optionally
// drawn only in part: a gauge or a cool-down ring.
#include <string>

#include "core/gui/GuiElement.h"
#include "core/gui/Picture.h"
#include "core/math/Color.h"
#include "core/reflect/EnumNames.h"

namespace openride::gui {

class Image : public GuiElement {
 public:
  OPENRIDE_COMPONENT(Image)

  enum class FillShape { Horizontal, Vertical, Radial };

  /// Picture file (PNG) under the content folder or an absolute path; empty draws plain colour.
  std::string picturePath;
  /// Multiplies the picture.
  Color color = Color::white();
  /// Draw only the `fillAmount` part of the picture.
  bool filled = false;
  FillShape fillShape = FillShape::Horizontal;
  /// 0..1 of the picture shown when filled.
  float fillAmount = 1;
  /// Presses land here (and block what is behind).
  bool pressable = true;
  /// Children draw only inside this image's rectangle (a window onto a larger picture).
  bool clipChildren = false;

  template <class F>
  void describe(F& f) {
    f("picture", picturePath);
    f("color", color);
    f("filled", filled);
    f("fillShape", fillShape);
    f("fillAmount", fillAmount);
    f("pressable", pressable);
    f("clipChildren", clipChildren);
  }

  void setColor(const Color& c) { color = c; }
  void setFillAmount(float amount);
  /// Shows a picture held in memory (a download); replaces the file picture.
  void setPicture(PicturePtr picture) { picture_ = std::move(picture); }
  void setPicturePath(const std::string& path) {
    picturePath = path;
    picture_.reset();
  }
  const PicturePtr& picture() const { return picture_; }

  void draw(GuiDrawList& list, const Rect& rect, float scale) override;
  bool takesPresses() const override { return pressable; }
  bool clipsChildren() const override { return clipChildren; }

 private:
  PicturePtr picture_;
};

constexpr EnumNames<Image::FillShape, 3> describeEnum(Image::FillShape) {
  return {{{Image::FillShape::Horizontal, "horizontal"},
           {Image::FillShape::Vertical, "vertical"},
           {Image::FillShape::Radial, "radial"}}};
}

}  // namespace openride::gui
