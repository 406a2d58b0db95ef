#pragma once
// Meshes on the GPU, uploaded once each, and the per-instance attributes the
// lit and shadow shaders read: a model matrix, a colour and an emission.
#include <epoxy/gl.h>

#include <map>

#include "core/math/Color.h"
#include "core/render/Mesh.h"
#include "platform/gl/GlMath.h"

namespace openride::gl {

/// What one drawn copy of a mesh part carries, laid out as the instance buffer holds it.
struct InstanceData {
  Mat4 model;
  Color color;
  Color emission;  // rgb added to the lit colour; a unused
};

/// Attribute locations of InstanceData in the lit and shadow shaders (the matrix takes four).
inline constexpr GLuint kModelAttribute = 3;
inline constexpr GLuint kColorAttribute = 7;
inline constexpr GLuint kEmissionAttribute = 8;

struct GlMeshBuffers {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
};

class GlMeshes {
 public:
  GlMeshes() = default;
  ~GlMeshes();
  GlMeshes(const GlMeshes&) = delete;
  GlMeshes& operator=(const GlMeshes&) = delete;

  /// The mesh's buffers and vertex layout (no instance attributes), uploaded on first use.
  const GlMeshBuffers& get(const render::Mesh& mesh);
  /// Points the bound vertex array at the mesh's vertices (locations 0 to 2) and indices.
  static void bindMeshAttributes(const GlMeshBuffers& g);
  /// Points the bound vertex array's instance attributes at `buffer`, one InstanceData per instance.
  static void bindInstanceBuffer(GLuint buffer);
  /// Sets the instance attributes of a vertex array that has none bound (a single draw).
  static void setSingleInstance(const InstanceData& instance);

 private:
  std::map<const render::Mesh*, GlMeshBuffers> meshes_;
};

}  // namespace openride::gl
