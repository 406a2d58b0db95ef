/*
 * Produces a frame in two off-screen targets and hands it to the window or to memory. renderFrame
 * draws the scene at reduced or full resolution into sceneTarget_, stretches it into finalTarget_
 * and puts the interface on top at full size. present and readPixels both take their pixels from
 * finalTarget_, so they depend on an earlier renderFrame, which in turn does nothing until init
 * has succeeded. The OpenGL context must be current throughout, including in the destructor.
 */
#include "platform/gl/GlRenderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "core/gui/GuiSystem.h"
#include "core/log/Log.h"
#include "core/render/Camera.h"
#include "core/render/DrawSettings.h"
#include "core/scene/Engine.h"

namespace openride::gl {

GlRenderer::~GlRenderer() {
  release(sceneTarget_);
  release(finalTarget_);
}

Result<Done> GlRenderer::init(const RendererOptions& options) {
  // Cleared first, so a failed init leaves renderFrame doing nothing.
  ready_ = false;
  // epoxy packs the version as major * 10 + minor: 3.2 arrives as 32, is refused, and is split
  // back into 3 and 2 for the message.
  if (epoxy_gl_version() < 33) {
    return Result<Done>::failure("gl", log::concat("gl: OpenGL 3.3 is needed, this context offers ",
                                                   epoxy_gl_version() / 10, ".", epoxy_gl_version() % 10));
  }
  textures_.setContentRoot(options.contentRoot);
  if (Result<Done> r = scene_.init(); !r) return r;
  if (Result<Done> r = gui_.init(options.defaultFont); !r) return r;
  ready_ = true;
  log::info("gl: ", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), ", OpenGL ",
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return Result<Done>::success();
}

void GlRenderer::release(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteTextures(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  // Zeroing the names makes a second release harmless and makes ensure build the target again.
  t = {};
}

// Keeps the target while its size is unchanged, otherwise rebuilds it whole. A rebuild leaves the
// new framebuffer bound and an early return doesn't, so callers bind the one they want themselves.
void GlRenderer::ensure(Target& t, int w, int h) {
  if (t.fbo && t.width == w && t.height == h) return;
  release(t);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glGenTextures(1, &t.color);
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The texture has a single level, while the default minifying filter expects mipmaps and would
  // make it incomplete for sampling.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::error("gl: off-screen target ", w, "x", h, " is incomplete");
  }
  t.width = w;
  t.height = h;
}

void GlRenderer::renderFrame(int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) return;
  float scale = std::clamp(render::DrawSettings::current().quality().resolutionScale, 0.25f, 1.f);
  // With a scale of 0.5, 1920 x 1080 is drawn at 960 x 540. A window 1 pixel wide at 0.25 would
  // round to 0, so the size is held at 1 or more.
  int sw = std::max(1, static_cast<int>(std::lround(width * scale)));
  int sh = std::max(1, static_cast<int>(std::lround(height * scale)));
  ensure(sceneTarget_, sw, sh);
  ensure(finalTarget_, width, height);

  // Bound before the scene is drawn, because the scene renderer reads the current framebuffer and
  // returns to it after its shadow pass.
  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_.fbo);
  // Without a camera the counts stay at zero instead of repeating the previous frame's.
  stats_ = {};
  if (render::Camera* cam = render::Camera::main()) {
    stats_ = scene_.draw(engine_, *cam, sw, sh);
  } else {
    glViewport(0, 0, sw, sh);
    glClearColor(0.08f, 0.08f, 0.1f, 1);  // no camera: an empty dark view, the interface still shows
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, finalTarget_.fbo);
  // Linear filtering smooths the enlargement when the scene is smaller than the frame.
  glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // The copy used separate read and draw bindings; this sets both to the full-size target, so the
  // interface isn't blurred by the resolution scale.
  glBindFramebuffer(GL_FRAMEBUFFER, finalTarget_.fbo);
  glViewport(0, 0, width, height);
  if (gui::GuiSystem* gui = engine_.service<gui::GuiSystem>()) gui_.draw(gui->draw(), width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Before the first frame there is no target, and the window is left as it was.
void GlRenderer::present(int width, int height) {
  if (!finalTarget_.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, finalTarget_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, finalTarget_.width, finalTarget_.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Result<gui::Picture> GlRenderer::readPixels() {
  if (!finalTarget_.fbo) return Result<gui::Picture>::failure("render", "no frame has been drawn to read back");
  gui::Picture picture;
  picture.width = finalTarget_.width;
  picture.height = finalTarget_.height;
  picture.source = "the last frame";
  const int width = picture.width;
  const int height = picture.height;
  std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, finalTarget_.fbo);
  // Rows must follow each other without padding, since the flip below steps by exactly width * 4
  // bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  picture.rgba.resize(bottomUp.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // OpenGL returns the bottom row first. For a height of 1080, output row 0 is copied from row
  // 1079 and output row 1079 from row 0.
  for (int y = 0; y < height; ++y) {
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row),
                row, picture.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
  }
  return picture;
}

Result<Done> GlRenderer::writePng(const std::string& path, const gui::Picture& picture) {
  const int width = picture.width;
  const int height = picture.height;
  // The encoder reads width * height * 4 bytes without knowing the vector's size, so a shorter
  // picture is turned away here. More bytes than needed are accepted.
  if (width <= 0 || height <= 0 ||
      picture.rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return Result<Done>::failure("render", log::concat("screenshot: ", picture.source, " holds no ", width, " x ",
                                                       height, " picture to write to ", path));
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, picture.rgba.data(), width * 4)) {
    return Result<Done>::failure("render", "screenshot: cannot write " + path);
  }
  return Result<Done>::success();
}

}  // namespace openride::gl
