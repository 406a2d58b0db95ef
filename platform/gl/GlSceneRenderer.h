#pragma once
// Draws the 3D scene from one camera: the sky, the sun's shadow map, every
// mesh renderer lit by the sun and the lamps, then the particles. Still
// objects are drawn in instanced batches kept from frame to frame
// (GlStaticBatches), moving ones in instanced batches made each frame
// (GlMovingBatches).
#include <epoxy/gl.h>

#include <vector>

#include "core/render/Mesh.h"
#include "platform/gl/GlMath.h"
#include "platform/gl/GlMeshes.h"
#include "platform/gl/GlMovingBatches.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/GlStaticBatches.h"
#include "platform/gl/GlTextures.h"

namespace openride {
class Engine;
}  // namespace openride
namespace openride::render {
class Camera;
}  // namespace openride::render

namespace openride::gl {

/// What one frame drew, for the benchmark and the log.
struct SceneStats {
  int drawCalls = 0;
  int triangles = 0;
  int particles = 0;
};

class GlSceneRenderer {
 public:
  explicit GlSceneRenderer(GlTextures& textures) : textures_(textures), batches_(meshes_), moving_(meshes_) {}
  ~GlSceneRenderer();
  Result<Done> init();
  /// Draws into the bound framebuffer, `width` x `height` pixels.
  SceneStats draw(Engine& engine, render::Camera& camera, int width, int height);
  /// On by default; off draws every renderer on its own, still or moving (the baseline the
  /// batches are measured and their pictures compared against).
  void setStaticBatching(bool on) { batching_ = on; }
  bool staticBatching() const { return batching_; }
  const GlStaticBatches& staticBatches() const { return batches_; }

 private:
  /// What this frame draws: instanced batches, and with batching off the renderers one by one.
  struct DrawList {
    const std::vector<GlStaticBatches::Batch>* still;
    const std::vector<GlStaticBatches::Batch>* moving;
    std::vector<render::MeshRenderer*> single;
  };
  void drawShadowCasters(const DrawList& list, SceneStats& stats);
  void drawLit(const DrawList& list, SceneStats& stats);
  void ensureShadowMap(int size);
  void drawSky(render::Camera& camera, float aspect, const Vec3& sunDir);
  void drawParticles(Engine& engine, const Mat4& viewProjection, const Quat& cameraRotation, SceneStats& stats);

  GlTextures& textures_;
  GlProgram lit_, depth_, sky_, billboard_;
  GlMeshes meshes_;
  GlStaticBatches batches_;
  GlMovingBatches moving_;
  bool batching_ = true;
  GLuint emptyVao_ = 0;
  GLuint shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 0;
  GLuint particleVao_ = 0, particleVbo_ = 0;
};

}  // namespace openride::gl
