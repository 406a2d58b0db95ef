/*
 * Turns a TrueType file into one glyph texture plus a table of metrics, then turns text into
 * textured triangles from that table. load() must succeed first; layout() splits a command's text
 * into lines, measures them with lineWidth() for alignment and looks each character up through
 * glyph(). Metrics are kept at 48 pixels and multiplied by size / 48, so one bake serves every
 * size.
 */
#include "platform/gl/GlFont.h"

#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>

#include "core/gui/Utf8.h"
#include "core/log/Log.h"
#include "platform/gl/GlTextures.h"

namespace openride::gl {

GlFont::~GlFont() {
  if (texture_) glDeleteTextures(1, &texture_);
}

Result<Done> GlFont::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<Done>::failure("font", "font: cannot read " + path);
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
    return Result<Done>::failure("font", "font: " + path + " is not a TrueType font");
  std::vector<unsigned char> alpha(static_cast<std::size_t>(kAtlasW * kAtlasH));
  std::vector<stbtt_bakedchar> baked(kCount);
  stbtt_BakeFontBitmap(ttf.data(), 0, kBakeSize, alpha.data(), kAtlasW, kAtlasH, kFirst, kCount, baked.data());
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  float s = stbtt_ScaleForPixelHeight(&info, kBakeSize);
  ascent_ = static_cast<float>(ascent) * s;
  // descent is negative, so subtracting it adds height. With ascent 1600, descent -400 and gap
  // 100, s is 48 / 2000 = 0.024, giving ascent_ 38.4 and lineHeight_ 50.4.
  lineHeight_ = static_cast<float>(ascent - descent + gap) * s;
  glyphs_.clear();
  for (const stbtt_bakedchar& b : baked) {
    glyphs_.push_back({float(b.x0), float(b.y0), float(b.x1), float(b.y1), b.xoff, b.yoff, b.xadvance});
  }
  // White texels whose alpha is the glyph's coverage: the interface shader tints them.
  std::vector<unsigned char> rgba(alpha.size() * 4, 255);
  for (std::size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
  texture_ = GlTextures::upload(kAtlasW, kAtlasH, rgba.data(), false);
  return Result<Done>::success();
}

const GlFont::Glyph* GlFont::glyph(char32_t c) const {
  if (c >= static_cast<char32_t>(kFirst) && c < static_cast<char32_t>(kFirst + kCount)) {
    // 'A' (65) is entry 33. glyphs_ must be filled, which layout() checks but lineWidth() leaves
    // to its caller.
    return &glyphs_[c - kFirst];
  }
  return &glyphs_['?' - kFirst];  // outside the baked range
}

float GlFont::lineWidth(const std::vector<char32_t>& line, float size) const {
  float s = size / kBakeSize, w = 0;
  for (char32_t c : line) {
    if (c == 0x200B) continue;  // zero width by definition
    w += glyph(c)->advance * s;
  }
  return w;
}

void GlFont::layout(const gui::GuiCommand& t, std::vector<gui::GuiVertex>& out) const {
  if (glyphs_.empty()) return;
  std::vector<std::vector<char32_t>> lines(1);
  for (char32_t c : gui::utf8::decode(t.text)) {
    if (c == '\n') lines.emplace_back();
    else if (c != '\r') lines.back().push_back(c);
  }
  const float s = t.size / kBakeSize;
  const float lineH = lineHeight_ * s;
  const float block = lineH * static_cast<float>(lines.size());
  // align counts row by row from the top left: 5 gives column 2 (right) and row 1 (middle).
  const int col = static_cast<int>(t.align) % 3, row = static_cast<int>(t.align) / 3;
  // y grows upwards. For a rect at y 100 with height 60 and a 40-pixel block, top is 160, 150 or
  // 140 for rows 0, 1 and 2.
  float top = row == 0 ? t.rect.yMax() : row == 1 ? t.rect.y + t.rect.height * 0.5f + block * 0.5f : t.rect.y + block;
  float baseline = top - ascent_ * s;
  for (const auto& line : lines) {
    float w = lineWidth(line, t.size);
    float pen = col == 0 ? t.rect.x : col == 1 ? t.rect.x + (t.rect.width - w) * 0.5f : t.rect.xMax() - w;
    for (char32_t c : line) {
      if (c == 0x200B) continue;
      const Glyph* g = glyph(c);
      float left = pen + g->xoff * s, right = left + (g->x1 - g->x0) * s;
      // yoff runs downwards from the baseline, so it is subtracted: at s 0.5, yoff -30 and height
      // 32 span from baseline + 15 to baseline - 1.
      float gTop = baseline - g->yoff * s, gBottom = gTop - (g->y1 - g->y0) * s;
      Vec2 uv0{g->x0 / kAtlasW, g->y0 / kAtlasH}, uv1{g->x1 / kAtlasW, g->y1 / kAtlasH};
      gui::GuiVertex bl{{left, gBottom}, {uv0.x, uv1.y}, t.color}, br{{right, gBottom}, {uv1.x, uv1.y}, t.color};
      gui::GuiVertex tr{{right, gTop}, {uv1.x, uv0.y}, t.color}, tl{{left, gTop}, {uv0.x, uv0.y}, t.color};
      out.insert(out.end(), {bl, br, tr, bl, tr, tl});
      pen += g->advance * s;
    }
    baseline -= lineH;
  }
}

}  // namespace openride::gl
