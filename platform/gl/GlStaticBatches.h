#pragma once
// Scene objects that stay where they were first drawn (buildings, lamps,
// street furniture) are drawn with one instanced call per mesh part and
// surface: their model matrices and colours sit in instance buffers built
// once, and rebuilt only when that set of objects or one of their materials
// changes. Nothing has to be marked: an object whose transform, or a parent's,
// changes after its first drawn frame leaves the batches for good and is drawn
// with the moving things (GlMovingBatches).
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/render/Mesh.h"
#include "platform/gl/GlInstanceGroups.h"
#include "platform/gl/GlMeshes.h"

namespace openride::render {
class MeshRenderer;
}  // namespace openride::render

namespace openride::gl {

class GlStaticBatches {
 public:
  /// One instanced draw: every still copy of one mesh part with the same picture and shadow flags.
  struct Batch : InstanceLook {
    GLuint vao = 0, instanceBuffer = 0;
    GLsizei instances = 0;
  };

  explicit GlStaticBatches(GlMeshes& meshes) : meshes_(meshes) {}
  ~GlStaticBatches();
  GlStaticBatches(const GlStaticBatches&) = delete;
  GlStaticBatches& operator=(const GlStaticBatches&) = delete;

  /// Takes this frame's renderers (live, with a mesh), brings the batches up to date and
  /// returns the rest: the ones that have moved since they first showed, drawn as moving things.
  std::vector<render::MeshRenderer*> update(const std::vector<render::MeshRenderer*>& renderers);
  const std::vector<Batch>& batches() const { return batches_; }
  /// How many times the instance buffers were built, to see that a still scene builds them once.
  int rebuilds() const { return rebuilds_; }

 private:
  struct Seen {
    std::uint64_t pose = 0;  // the transform chain's stamp when first drawn
    bool moved = false;
    std::uint64_t frame = 0;
  };
  void rebuild(const std::vector<render::MeshRenderer*>& still);
  void releaseBatches();

  GlMeshes& meshes_;
  std::vector<Batch> batches_;
  std::unordered_map<std::uint64_t, Seen> seen_;  // by renderer instance id
  std::uint64_t signature_ = 0;
  std::uint64_t frame_ = 0;
  int rebuilds_ = 0;
};

}  // namespace openride::gl
