#pragma once
// Textures for pictures: files (PNG, JPEG) loaded once, in-memory pictures
// while they live, and a white texel for plain colour.
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>

#include "core/gui/Picture.h"

namespace openride::gl {

class GlTextures {
 public:
  GlTextures();
  ~GlTextures();
  GlTextures(const GlTextures&) = delete;
  GlTextures& operator=(const GlTextures&) = delete;

  GLuint white() const { return white_; }
  /// A picture file (relative paths under the content root); white (logged once) when unreadable.
  GLuint file(const std::string& path);
  GLuint picture(const gui::PicturePtr& picture);
  void setContentRoot(std::string root) { root_ = std::move(root); }

  static GLuint upload(int width, int height, const unsigned char* rgba, bool mipmaps);

 private:
  struct PictureEntry {
    std::weak_ptr<const gui::Picture> owner;
    GLuint texture = 0;
  };
  GLuint white_ = 0;
  std::map<std::string, GLuint> files_;
  std::map<const gui::Picture*, PictureEntry> pictures_;
  std::string root_ = "content";
};

}  // namespace openride::gl
