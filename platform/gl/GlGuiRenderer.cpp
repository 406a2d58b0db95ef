/*
 * Flattens the draw list's commands into a single vertex array, remembering a span of it, a
 * texture and a clip for each command that yields vertices, then uploads the array once and draws
 * the spans in list order. Text goes through font(), which loads fonts on demand and caches the
 * outcome by path, and then GlFont::layout(). init() must succeed before draw(), and both need a
 * current OpenGL context, as does destruction.
 */
#include "platform/gl/GlGuiRenderer.h"

#include "core/log/Log.h"

#include <algorithm>
#include <cmath>

#include "platform/gl/GlShaders.h"

namespace openride::gl {

GlGuiRenderer::~GlGuiRenderer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

Result<Done> GlGuiRenderer::init(const std::string& defaultFont) {
  defaultFont_ = defaultFont;
  if (Result<Done> built = program_.build("interface", shaders::kGuiVertex, shaders::kGuiFragment); !built) return built;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(gui::GuiVertex));
  glEnableVertexAttribArray(0);
  // Records the buffer bound at this moment in the vertex array, so vbo_ has to be bound first;
  // draw() gets the whole layout back by binding vao_.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(gui::GuiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(gui::GuiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(gui::GuiVertex, color)));
  glBindVertexArray(0);
  if (font(defaultFont_) == nullptr) return Result<Done>::failure("font", "font: the default font " + defaultFont_ + " did not load");
  return Result<Done>::success();
}

GlFont* GlGuiRenderer::font(const std::string& path) {
  const std::string& key = path.empty() ? defaultFont_ : path;
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.get();
  auto f = std::make_unique<GlFont>();
  if (Result<Done> loaded = f->load(key); !loaded) {
    log::error(loaded.error().message);
    fonts_[key] = nullptr;  // tried once; the default font stands in
    return key == defaultFont_ ? nullptr : font("");
  }
  // The map owns the font through a unique_ptr, so the returned pointer survives later insertions.
  return (fonts_[key] = std::move(f)).get();
}

void GlGuiRenderer::draw(const gui::GuiDrawList& list, int width, int height) {
  struct Span {
    GLint first;
    GLsizei count;
    GLuint texture;
    gui::Rect clip;
  };
  std::vector<Span> spans;
  scratch_.clear();
  for (const gui::GuiCommand& c : list.commands()) {
    // Spans count vertices, not bytes: after a 6-vertex quad, three letters give first 6 and count
    // 18.
    auto first = static_cast<GLint>(scratch_.size());
    GLuint tex = textures_.white();
    if (c.kind == gui::GuiCommand::Kind::Text) {
      GlFont* f = font(c.font);
      if (!f) continue;
      f->layout(c, scratch_);
      tex = f->texture();
    } else {
      scratch_.insert(scratch_.end(), c.vertices.begin(), c.vertices.end());
      // A picture wins over a texture path; with neither, the white texture remains.
      if (c.picture) tex = textures_.picture(c.picture);
      else if (!c.texturePath.empty()) tex = textures_.file(c.texturePath);
    }
    auto count = static_cast<GLsizei>(scratch_.size()) - first;
    if (count > 0) spans.push_back({first, count, tex, c.clip});
  }
  if (spans.empty()) return;

  // With no depth test, later commands cover earlier ones.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha uses the factor GL_ONE so that it isn't squared: 0.5 drawn over an opaque 1 gives 0.5 +
  // 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  program_.use();
  glUniform2f(program_.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
  glUniform1i(program_.uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(gui::GuiVertex)), scratch_.data(),
               GL_STREAM_DRAW);
  for (const Span& s : spans) {
    gui::Rect clip = gui::Rect::intersect(s.clip, gui::Rect{0, 0, static_cast<float>(width), static_cast<float>(height)});
    if (clip.empty()) continue;
    glScissor(static_cast<GLint>(std::floor(clip.x)), static_cast<GLint>(std::floor(clip.y)),
              static_cast<GLsizei>(std::ceil(clip.width)), static_cast<GLsizei>(std::ceil(clip.height)));
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glDrawArrays(GL_TRIANGLES, s.first, s.count);
  }
  glBindVertexArray(0);
  // Depth testing and culling stay off, so a pass that wants them has to enable them again.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

}  // namespace openride::gl
