#pragma once
// Draws the interface's draw list: one upload of every vertex, then one draw
// call per batch with its texture and clip rectangle.
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>

#include "core/gui/GuiDrawList.h"
#include "platform/gl/GlFont.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/GlTextures.h"

namespace openride::gl {

class GlGuiRenderer {
 public:
  explicit GlGuiRenderer(GlTextures& textures) : textures_(textures) {}
  ~GlGuiRenderer();
  Result<Done> init(const std::string& defaultFont);
  void draw(const gui::GuiDrawList& list, int width, int height);

 private:
  GlFont* font(const std::string& path);

  GlTextures& textures_;
  GlProgram program_;
  GLuint vao_ = 0, vbo_ = 0;
  std::string defaultFont_;
  std::map<std::string, std::unique_ptr<GlFont>> fonts_;
  std::vector<gui::GuiVertex> scratch_;
};

}  // namespace openride::gl
