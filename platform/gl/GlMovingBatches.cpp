/*
 * Turns this frame's moving renderers into instanced batches, each backed by a reusable slot of
 * one vertex array and one instance buffer. Slots are added when there are more groups than before
 * and stay for later frames, so slot i may serve a different mesh each time. The returned list
 * lasts until the next update.
 */
#include "platform/gl/GlMovingBatches.h"

namespace openride::gl {

GlMovingBatches::~GlMovingBatches() {
  for (Slot& s : slots_) {
    glDeleteBuffers(1, &s.instanceBuffer);
    glDeleteVertexArrays(1, &s.vao);
  }
}

const std::vector<GlStaticBatches::Batch>& GlMovingBatches::update(const std::vector<render::MeshRenderer*>& moving) {
  batches_.clear();
  std::vector<InstanceGroup> groups = groupInstances(moving);
  while (slots_.size() < groups.size()) {
    Slot s;
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.instanceBuffer);
    glBindVertexArray(s.vao);
    GlMeshes::bindInstanceBuffer(s.instanceBuffer);
    glBindVertexArray(0);
    slots_.push_back(s);
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    InstanceGroup& group = groups[i];
    Slot& slot = slots_[i];
    // Fetched before the slot's array is bound, because a first upload binds the mesh's own array
    // and then none.
    const GlMeshBuffers& mesh = meshes_.get(*group.mesh);
    glBindVertexArray(slot.vao);
    // A new slot holds 0, which no generated buffer has, so its first use always sets the mesh
    // attributes.
    if (slot.meshVertices != mesh.vbo) {
      GlMeshes::bindMeshAttributes(mesh);
      slot.meshVertices = mesh.vbo;
    }
    // A fresh store each frame: the driver need not wait for last frame's draws to finish with the old one.
    glBindBuffer(GL_ARRAY_BUFFER, slot.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(group.instances.size() * sizeof(InstanceData)),
                 group.instances.data(), GL_STREAM_DRAW);
    GlStaticBatches::Batch b;
    // Moves only the shared look; the instances stay in the group and are still there to be
    // counted below.
    static_cast<InstanceLook&>(b) = std::move(static_cast<InstanceLook&>(group));
    b.vao = slot.vao;
    b.instanceBuffer = slot.instanceBuffer;
    b.instances = static_cast<GLsizei>(group.instances.size());
    batches_.push_back(std::move(b));
  }
  glBindVertexArray(0);
  return batches_;
}

}  // namespace openride::gl
