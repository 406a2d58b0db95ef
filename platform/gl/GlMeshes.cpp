/*
 * Uploads each mesh to the GPU once and describes to vertex arrays how to read it. get keeps the
 * buffers by mesh address and gives each mesh an array holding only the vertex attributes, which a
 * single draw completes with setSingleInstance. Instanced batches fill arrays of their own through
 * the two static binders, one for the shape and one for the copies. All of it needs a current
 * OpenGL context.
 */
#include "platform/gl/GlMeshes.h"

#include <cstddef>
#include <cstdint>

namespace openride::gl {

GlMeshes::~GlMeshes() {
  for (auto& [m, g] : meshes_) {
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
    glDeleteVertexArrays(1, &g.vao);
  }
}

// A known address returns at once, without looking at the mesh's contents again. The reference
// stays valid while other meshes are added, because std::map doesn't move its elements.
const GlMeshBuffers& GlMeshes::get(const render::Mesh& mesh) {
  auto it = meshes_.find(&mesh);
  if (it != meshes_.end()) return it->second;
  GlMeshBuffers g;
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ebo);
  // Bound first so that the index buffer and attribute pointers below are recorded in this array,
  // and unbound afterwards so that later binds can't alter it.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(render::MeshVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  bindMeshAttributes(g);
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(mesh.indices.size());
  return meshes_[&mesh] = g;
}

void GlMeshes::bindMeshAttributes(const GlMeshBuffers& g) {
  // glVertexAttribPointer records whichever buffer is bound here at the time of the call, so the
  // vertex buffer has to be bound before the pointers are set.
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  const auto stride = static_cast<GLsizei>(sizeof(render::MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(render::MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(render::MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(render::MeshVertex, uv)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
}

void GlMeshes::bindInstanceBuffer(GLuint buffer) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  for (GLuint column = 0; column < 4; ++column) {
    // A matrix attribute fills four locations, one per column: column 2 goes to location 5 and
    // starts 2 * 4 * 4 = 32 bytes into the model.
    const GLuint location = kModelAttribute + column;
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(InstanceData, model) + column * 4 * sizeof(float)));
    // Divisor 1 advances the attribute once per instance; at the default 0 it would advance with
    // each vertex.
    glVertexAttribDivisor(location, 1);
  }
  glEnableVertexAttribArray(kColorAttribute);
  glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(InstanceData, color)));
  glVertexAttribDivisor(kColorAttribute, 1);
  glEnableVertexAttribArray(kEmissionAttribute);
  glVertexAttribPointer(kEmissionAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(InstanceData, emission)));
  glVertexAttribDivisor(kEmissionAttribute, 1);
}

// These are context-wide values, used wherever the drawn array has the attribute disabled, so this
// may run before or after the array is bound.
void GlMeshes::setSingleInstance(const InstanceData& instance) {
  for (GLuint column = 0; column < 4; ++column) glVertexAttrib4fv(kModelAttribute + column, instance.model.data() + column * 4);
  glVertexAttrib4f(kColorAttribute, instance.color.r, instance.color.g, instance.color.b, instance.color.a);
  glVertexAttrib4f(kEmissionAttribute, instance.emission.r, instance.emission.g, instance.emission.b, 0);
}

}  // namespace openride::gl
