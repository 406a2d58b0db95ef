#pragma once
// Moving renderers (bikes, riders, anything whose transform changes) drawn
// in instanced calls too: every frame they are grouped by mesh part and look,
// and each group's instances are streamed into a buffer of its own, so a
// crowd of bikes costs as many draw calls as it has distinct parts, not one
// per part per bike. The vertex arrays and buffers are kept from frame to
// frame and only refilled.
#include <epoxy/gl.h>

#include <vector>

#include "platform/gl/GlMeshes.h"
#include "platform/gl/GlStaticBatches.h"

namespace openride::gl {

class GlMovingBatches {
 public:
  explicit GlMovingBatches(GlMeshes& meshes) : meshes_(meshes) {}
  ~GlMovingBatches();
  GlMovingBatches(const GlMovingBatches&) = delete;
  GlMovingBatches& operator=(const GlMovingBatches&) = delete;

  /// Groups this frame's moving renderers (live, with a mesh) and uploads their instances.
  const std::vector<GlStaticBatches::Batch>& update(const std::vector<render::MeshRenderer*>& moving);

 private:
  struct Slot {
    GLuint vao = 0, instanceBuffer = 0;
    GLuint meshVertices = 0;  // the vertex buffer the array points at now
  };

  GlMeshes& meshes_;
  std::vector<Slot> slots_;  // slot i carries this frame's batch i
  std::vector<GlStaticBatches::Batch> batches_;
};

}  // namespace openride::gl
