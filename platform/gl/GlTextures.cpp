/*
 * Uploads picture files and in-memory pictures as GL textures and caches the names, falling back
 * to a shared white texel when there is nothing usable. The cache owns the names it returns, so
 * callers must not delete them. Construction, uploads and destruction need a current GL context.
 */
#include "platform/gl/GlTextures.h"

#include <stb/stb_image.h>

#include "core/log/Log.h"

namespace openride::gl {

GlTextures::GlTextures() {
  const unsigned char px[4] = {255, 255, 255, 255};
  white_ = upload(1, 1, px, false);
}

GlTextures::~GlTextures() {
  glDeleteTextures(1, &white_);
  for (auto& [path, tex] : files_) {
    // Unreadable files share white_, which is already deleted above.
    if (tex != white_) glDeleteTextures(1, &tex);
  }
  for (auto& [ptr, e] : pictures_) glDeleteTextures(1, &e.texture);
}

GLuint GlTextures::upload(int w, int h, const unsigned char* rgba, bool mipmaps) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Without a mipmap chain the default minifying filter would leave the texture incomplete, so it
  // is set either way.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  return t;
}

GLuint GlTextures::file(const std::string& path) {
  auto it = files_.find(path);
  if (it != files_.end()) return it->second;
  std::string full = !path.empty() && path[0] == '/' ? path : root_ + "/" + path;
  int w = 0, h = 0, n = 0;
  // The 4 forces RGBA output, the layout upload() reads.
  unsigned char* pixels = stbi_load(full.c_str(), &w, &h, &n, 4);
  GLuint tex = white_;
  if (!pixels) {
    log::error("picture: cannot read ", full, ": ", stbi_failure_reason());
  } else {
    tex = upload(w, h, pixels, true);
    stbi_image_free(pixels);
  }
  // Failures are stored too, so a bad path is not read again.
  files_[path] = tex;
  return tex;
}

GLuint GlTextures::picture(const gui::PicturePtr& p) {
  if (!p || p->width <= 0 || p->height <= 0 ||
      p->rgba.size() < static_cast<std::size_t>(p->width) * static_cast<std::size_t>(p->height) * 4) {
    return white_;
  }
  // Drop textures of pictures nobody holds any more (a list of downloaded icons replaced).
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    // This must run before the lookup: a new picture can be allocated at a dead one's address and
    // would otherwise get its texture.
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.texture);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
  auto it = pictures_.find(p.get());
  if (it != pictures_.end()) return it->second.texture;
  GLuint tex = upload(p->width, p->height, p->rgba.data(), true);
  pictures_[p.get()] = {p, tex};
  return tex;
}

}  // namespace openride::gl
