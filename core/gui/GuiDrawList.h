#pragma once
// The interface of one frame as batches of coloured, textured triangles and
// text runs, in draw order, each with its clip rectangle. Built in core so
// that tests can look at it; the renderer only uploads it.
#include <string>
#include <vector>

#include "core/gui/GuiRect.h"
#include "core/gui/Picture.h"
#include "core/gui/TextAlign.h"
#include "core/math/Color.h"

namespace openride::gui {

struct GuiVertex {
  Vec2 position;  // pixels
  Vec2 uv;        // 0..1, v down the picture
  Color color;
};

struct GuiCommand {
  enum class Kind { Triangles, Text };
  Kind kind = Kind::Triangles;
  Rect clip;
  // Triangles: three vertices each; the texture is a picture, a file path, or neither (plain colour).
  std::vector<GuiVertex> vertices;
  PicturePtr picture;
  std::string texturePath;
  // Text.
  std::string text;  // UTF-8
  std::string font;  // file path
  float size = 14;   // pixels
  Color color;
  TextAlign align = TextAlign::Center;
  Rect rect;
};

class GuiDrawList {
 public:
  void clear() { commands_.clear(); }
  void setClip(const Rect& clip) { clip_ = clip; }
  const Rect& clip() const { return clip_; }

  void addRect(const Rect& r, const Color& c);
  /// `uv` is the part of the picture shown: x, y, width, height in 0..1 (y from the top).
  void addImage(const Rect& r, const Rect& uv, const Color& c, const PicturePtr& picture, const std::string& path);
  /// Colours at the corners: bottom-left, bottom-right, top-right, top-left.
  void addGradient(const Rect& r, const Color& bl, const Color& br, const Color& tr, const Color& tl);
  /// A filled disc approximated by `segments` triangles.
  void addDisc(Vec2 center, float radius, const Color& c, int segments = 32);
  /// A radially filled picture: the part from 12 o'clock clockwise over `amount` (0..1) of a turn.
  void addRadialFill(const Rect& r, float amount, const Color& c, const PicturePtr& picture, const std::string& path);
  void addText(const Rect& r, const std::string& text, const std::string& font, float size, const Color& c,
               TextAlign align);

  const std::vector<GuiCommand>& commands() const { return commands_; }
  /// Number of triangles over all batches.
  std::size_t triangleCount() const;

 private:
  GuiCommand& trianglesFor(const PicturePtr& picture, const std::string& path);
  void addVertex(GuiCommand& cmd, Vec2 p, Vec2 uv, const Color& c) { cmd.vertices.push_back({p, uv, c}); }

  std::vector<GuiCommand> commands_;
  Rect clip_{-1e9f, -1e9f, 2e9f, 2e9f};
};

}  // namespace openride::gui
