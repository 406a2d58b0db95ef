/*
 * Holds a colour as hue, saturation, value and alpha, and edits it by pointer. A press decides
 * between strip and square, and pick() turns the position into new components for setHSV(), which
 * clamps them. Drawing and picking share squareRect() and stripRect(), so the markers sit where
 * the pointer picks.
 */
#include "core/gui/ColorPicker.h"

#include "core/math/MathUtil.h"

namespace openride::gui {

void ColorPicker::onCreate() {
  startingColor.toHSV(h_, s_, v_);
  alpha_ = startingColor.a;
}

void ColorPicker::setColor(const Color& c) {
  Color before = color();
  c.toHSV(h_, s_, v_);
  alpha_ = c.a;
  if (color() != before) onColorChanged.invoke(color());
}

void ColorPicker::setHSV(float h, float s, float v) {
  Color before = color();
  h_ = math::clamp01(h);
  s_ = math::clamp01(s);
  v_ = math::clamp01(v);
  // Compares finished colours, not components: at saturation 0 a new hue is stored but raises
  // nothing.
  if (color() != before) onColorChanged.invoke(color());
}

Rect ColorPicker::squareRect(const Rect& r) const {
  float strip = r.width * math::clamp01(hueStripWidth);
  // The extra quarter strip is the gap: a width of 200 with 0.15 gives a strip of 30, a square of
  // 162.5 and a gap of 7.5.
  return {r.x, r.y, r.width - strip * 1.25f, r.height};
}

Rect ColorPicker::stripRect(const Rect& r) const {
  float strip = r.width * math::clamp01(hueStripWidth);
  return {r.xMax() - strip, r.y, strip, r.height};
}

void ColorPicker::pointerDown(const PointerData& p) {
  // Decided once per press, so a drag that strays off the strip still changes the hue.
  draggingHue_ = p.position.x >= stripRect(p.rect).x;
  pick(p);
}

void ColorPicker::pick(const PointerData& p) {
  if (draggingHue_) {
    Vec2 n = stripRect(p.rect).normalized(p.position);
    setHSV(n.y, s_, v_);
  } else {
    Vec2 n = squareRect(p.rect).normalized(p.position);
    setHSV(h_, n.x, n.y);
  }
}

void ColorPicker::draw(GuiDrawList& list, const Rect& r, float scale) {
  Rect sq = squareRect(r);
  Color pure = Color::fromHSV(h_, 1, 1);
  // Saturation across, then a black veil upwards-transparent for value.
  list.addGradient(sq, Color::white(), pure, pure, Color::white());
  list.addGradient(sq, Color::black(), Color::black(), Color{0, 0, 0, 0}, Color{0, 0, 0, 0});
  Rect strip = stripRect(r);
  for (int i = 0; i < 6; ++i) {
    float h0 = static_cast<float>(i) / 6.f, h1 = static_cast<float>(i + 1) / 6.f;
    Rect band{strip.x, strip.y + strip.height * h0, strip.width, strip.height / 6.f};
    // Hue 1 is the same red as hue 0, so the last band ends on 0.
    Color c0 = Color::fromHSV(h0, 1, 1), c1 = Color::fromHSV(h1 >= 1 ? 0.f : h1, 1, 1);
    list.addGradient(band, c0, c0, c1, c1);
  }
  list.addDisc({sq.x + sq.width * s_, sq.y + sq.height * v_}, 6 * scale, Color::white(), 12);
  list.addRect({strip.x, strip.y + strip.height * h_ - 2 * scale, strip.width, 4 * scale}, Color::white());
}

}  // namespace openride::gui
