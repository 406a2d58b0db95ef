#pragma once
// A font baked into a texture (Latin-1 at one size, scaled to any other) and
// the layout of UTF-8 text runs into glyph quads.
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "core/gui/GuiDrawList.h"
#include "core/time/Result.h"

namespace openride::gl {

class GlFont {
 public:
  ~GlFont();
  /// Bakes the TrueType file; false (logged) when it can't be read.
  Result<Done> load(const std::string& path);
  GLuint texture() const { return texture_; }
  /// Glyph quads (two triangles each) for a text command, in screen pixels.
  void layout(const gui::GuiCommand& text, std::vector<gui::GuiVertex>& out) const;
  /// Width of one line at `size` pixels.
  float lineWidth(const std::vector<char32_t>& line, float size) const;

 private:
  struct Glyph {
    float x0, y0, x1, y1;  // atlas pixels
    float xoff, yoff, advance;
  };
  const Glyph* glyph(char32_t c) const;

  static constexpr int kFirst = 32;
  static constexpr int kCount = 224;  // up to U+00FF
  static constexpr float kBakeSize = 48;
  static constexpr int kAtlasW = 1024;
  static constexpr int kAtlasH = 512;
  std::vector<Glyph> glyphs_;
  float ascent_ = 0, lineHeight_ = 0;  // at the bake size
  GLuint texture_ = 0;
};

}  // namespace openride::gl
