#pragma once
// The frame: the scene from the main camera into an off-screen target at the
// quality level's resolution, scaled up into the full-size target, the
// interface drawn over it, then shown. Screenshots read the full-size target,
// so they work with a hidden window too.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gui/Picture.h"
#include "core/time/Result.h"
#include "platform/gl/GlGuiRenderer.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/GlSceneRenderer.h"
#include "platform/gl/GlTextures.h"

namespace openride {
class Engine;
}

namespace openride::gl {

struct RendererOptions {
  /// Folder relative picture paths are found in.
  std::string contentRoot = "content";
  /// The interface's font when a text names none (from the fonts-dejavu-core
  /// package, which scripts/packages.txt installs).
  std::string defaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

class GlRenderer {
 public:
  explicit GlRenderer(Engine& engine) : engine_(engine), scene_(textures_), gui_(textures_) {}
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Needs a current OpenGL 3.3 core context; false (logged) when something can't be set up.
  /// Needs OpenGL 3.3; the shader or font that failed is named in the error.
  Result<Done> init(const RendererOptions& options);
  /// Draws the scene and the interface at `width` x `height` pixels.
  void renderFrame(int width, int height);
  /// Copies the last frame to the window's framebuffer.
  void present(int width, int height);
  /// The last frame, rows from the top, RGBA; an error before any frame was drawn.
  Result<gui::Picture> readPixels();
  const SceneStats& lastStats() const { return stats_; }
  /// The 3D part, to switch its still-object batching off for a baseline or look at its batches.
  GlSceneRenderer& scene() { return scene_; }
  /// Waits until the GPU has finished the frame (for timing).
  void finish() { glFinish(); }

  /// Writes the picture as a PNG file.
  static Result<Done> writePng(const std::string& path, const gui::Picture& picture);

 private:
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  void ensure(Target& t, int width, int height);
  void release(Target& t);

  Engine& engine_;
  GlTextures textures_;
  GlSceneRenderer scene_;
  GlGuiRenderer gui_;
  Target sceneTarget_, finalTarget_;
  SceneStats stats_;
  bool ready_ = false;
};

}  // namespace openride::gl
