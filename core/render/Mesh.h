#pragma once
// Triangle meshes: the primitives (box, cylinder, sphere, capsule, torus, plane),
// generated in code, and hand-made shapes from OBJ files (positions,
// normals, texture coordinates, polygon faces; nothing else of the format).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "core/time/Result.h"

namespace openride::render {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

/// A run of indices drawn with one material (the renderer's material of the same index).
struct SubMesh {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

struct Mesh {
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle, counter-clockwise seen from outside
  /// Parts by material; empty means one part of all indices. OBJ `usemtl` starts a part.
  std::vector<SubMesh> subMeshes;
  Vec3 boundsMin, boundsMax;

  std::size_t triangleCount() const { return indices.size() / 3; }
  /// The parts, never empty.
  std::vector<SubMesh> parts() const {
    if (!subMeshes.empty()) return subMeshes;
    return {SubMesh{0, static_cast<std::uint32_t>(indices.size())}};
  }
  void computeBounds();

  // Unit-sized primitives centred on the origin, like the ones the scenes scale.
  static Mesh box();                     // 1 x 1 x 1
  static Mesh plane();                   // 10 x 10 in x-z, facing up
  static Mesh sphere(int rings = 16, int segments = 24);       // diameter 1
  static Mesh cylinder(int segments = 24);                     // diameter 1, height 2 along y
  static Mesh capsule(int rings = 8, int segments = 24);       // diameter 1, height 2 along y
  /// A ring about y (a tyre laid flat): outer diameter 1, its tube `tube` across (at most 0.5).
  static Mesh torus(float tube = kTorusTube, int tubeSegments = 12, int segments = 32);
  static constexpr float kTorusTube = 0.25f;
  /// Parses OBJ text; `name` is used in error messages.
  static Result<Mesh> fromObj(const std::string& text, const std::string& name);
};

using MeshPtr = std::shared_ptr<const Mesh>;

/// Meshes by name: "box", "plane", "sphere", "cylinder", "capsule", "torus", "torus:<tube across>"
/// (a thinner or fatter ring, such as \"torus:0.08\"), or an OBJ file path.
class MeshLibrary {
 public:
  static MeshLibrary& instance();
  /// The mesh, loaded once; null (and logged once) when the file is missing or broken.
  MeshPtr get(const std::string& name);
  /// Folder relative OBJ paths are looked up in (the content folder).
  void setContentRoot(std::string root) { root_ = std::move(root); }

 private:
  struct Entry {
    std::string name;
    MeshPtr mesh;
  };
  std::vector<Entry> entries_;
  std::string root_ = "content";
};

}  // namespace openride::render
