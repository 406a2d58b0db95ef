/*
 * Collects a frame's shapes and texts as commands in the order they are added. Each shape is split
 * into triangles that go into the batch trianglesFor() returns, while each text becomes a command
 * of its own. Every command copies the clip in force when it is created, so setClip() must come
 * before the shapes it is meant to cut.
 */
#include "core/gui/GuiDrawList.h"

#include <cmath>

#include "core/math/MathUtil.h"

namespace openride::gui {

// Only the last command is considered, since joining an earlier one would change the draw order; a
// text in between therefore starts a new batch. The reference points into commands_ and holds only
// until the next command is added.
GuiCommand& GuiDrawList::trianglesFor(const PicturePtr& picture, const std::string& path) {
  // Consecutive shapes with the same texture and clip share one batch: one draw call.
  if (!commands_.empty()) {
    GuiCommand& last = commands_.back();
    if (last.kind == GuiCommand::Kind::Triangles && last.picture == picture && last.texturePath == path &&
        last.clip == clip_) {
      return last;
    }
  }
  GuiCommand cmd;
  cmd.kind = GuiCommand::Kind::Triangles;
  cmd.clip = clip_;
  cmd.picture = picture;
  cmd.texturePath = path;
  commands_.push_back(std::move(cmd));
  return commands_.back();
}

void GuiDrawList::addRect(const Rect& r, const Color& c) { addGradient(r, c, c, c, c); }

void GuiDrawList::addGradient(const Rect& r, const Color& bl, const Color& br, const Color& tr, const Color& tl) {
  if (r.empty()) return;
  GuiCommand& cmd = trianglesFor(nullptr, "");
  Vec2 p0 = r.min(), p1{r.xMax(), r.y}, p2 = r.max(), p3{r.x, r.yMax()};
  // Two triangles share the diagonal from p0 to p2, both counter-clockwise with y up.
  addVertex(cmd, p0, {0, 1}, bl);
  addVertex(cmd, p1, {1, 1}, br);
  addVertex(cmd, p2, {1, 0}, tr);
  addVertex(cmd, p0, {0, 1}, bl);
  addVertex(cmd, p2, {1, 0}, tr);
  addVertex(cmd, p3, {0, 0}, tl);
}

void GuiDrawList::addImage(const Rect& r, const Rect& uv, const Color& c, const PicturePtr& picture,
                           const std::string& path) {
  if (r.empty()) return;
  GuiCommand& cmd = trianglesFor(picture, path);
  // Screen y goes up, picture v goes down: the bottom edge shows the picture's lower rows.
  Vec2 t0{uv.x, uv.y + uv.height}, t1{uv.x + uv.width, uv.y + uv.height}, t2{uv.x + uv.width, uv.y}, t3{uv.x, uv.y};
  Vec2 p0 = r.min(), p1{r.xMax(), r.y}, p2 = r.max(), p3{r.x, r.yMax()};
  addVertex(cmd, p0, t0, c);
  addVertex(cmd, p1, t1, c);
  addVertex(cmd, p2, t2, c);
  addVertex(cmd, p0, t0, c);
  addVertex(cmd, p2, t2, c);
  addVertex(cmd, p3, t3, c);
}

void GuiDrawList::addDisc(Vec2 center, float radius, const Color& c, int segments) {
  if (radius <= 0 || segments < 3) return;
  GuiCommand& cmd = trianglesFor(nullptr, "");
  const float step = 2.f * math::kPi / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
    // Plain colour has no texture, so every vertex can carry the same uv.
    addVertex(cmd, center, {0.5f, 0.5f}, c);
    addVertex(cmd, center + Vec2{std::cos(a0), std::sin(a0)} * radius, {0.5f, 0.5f}, c);
    addVertex(cmd, center + Vec2{std::cos(a1), std::sin(a1)} * radius, {0.5f, 0.5f}, c);
  }
}

void GuiDrawList::addRadialFill(const Rect& r, float amount, const Color& c, const PicturePtr& picture,
                                const std::string& path) {
  amount = math::clamp(amount, 0.f, 1.f);
  if (r.empty() || amount <= 0) return;
  GuiCommand& cmd = trianglesFor(picture, path);
  // Rays from the centre to the rectangle's edge, clockwise from straight up.
  const int segments = std::max(1, static_cast<int>(std::ceil(amount * 64)));
  Vec2 centre = r.center();
  auto edgePoint = [&](float turn) {
    float a = math::kPi * 0.5f - turn * 2.f * math::kPi;
    Vec2 d{std::cos(a), std::sin(a)};
    // The distance along the ray to a vertical side; a ray almost parallel to it gets a huge value
    // instead of a division by nearly zero, and the other side wins below.
    float sx = std::abs(d.x) > 1e-6f ? (r.width * 0.5f) / std::abs(d.x) : 1e9f;
    float sy = std::abs(d.y) > 1e-6f ? (r.height * 0.5f) / std::abs(d.y) : 1e9f;
    // The nearer side is hit first. In a 200 by 100 rectangle, an eighth of a turn has distances
    // of about 141 and 71, so the ray ends on the top edge, 50 right of the centre.
    return centre + d * std::min(sx, sy);
  };
  auto uvOf = [&](Vec2 p) {
    Vec2 n = r.normalized(p);
    return Vec2{n.x, 1.f - n.y};
  };
  for (int i = 0; i < segments; ++i) {
    float t0 = amount * static_cast<float>(i) / static_cast<float>(segments);
    float t1 = amount * static_cast<float>(i + 1) / static_cast<float>(segments);
    Vec2 a = edgePoint(t0), b = edgePoint(t1);
    addVertex(cmd, centre, uvOf(centre), c);
    // The sweep runs clockwise, so b comes before a to keep the same winding as the rectangles.
    addVertex(cmd, b, uvOf(b), c);
    addVertex(cmd, a, uvOf(a), c);
  }
}

void GuiDrawList::addText(const Rect& r, const std::string& text, const std::string& font, float size,
                          const Color& c, TextAlign align) {
  if (text.empty() || c.a <= 0) return;
  GuiCommand cmd;
  cmd.kind = GuiCommand::Kind::Text;
  cmd.clip = clip_;
  cmd.rect = r;
  cmd.text = text;
  cmd.font = font;
  cmd.size = size;
  cmd.color = c;
  cmd.align = align;
  commands_.push_back(std::move(cmd));
}

std::size_t GuiDrawList::triangleCount() const {
  std::size_t n = 0;
  // Text commands have no vertices and add 0.
  for (const GuiCommand& c : commands_) n += c.vertices.size() / 3;
  return n;
}

}  // namespace openride::gui
