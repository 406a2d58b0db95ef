#pragma once
// The geometry of one collider in its object's frame, as the backend builds it.
// Compared between steps, so that editing a collider's fields at run time
// rebuilds its shape.
#include <cstdint>
#include <vector>

#include "core/math/Vec3.h"

namespace openride::physics {

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

/// Triangle geometry for static world colliders: vertices in the object's frame,
/// three indices per triangle.
struct TriangleMesh {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
};

struct ColliderShape {
  ShapeKind kind = ShapeKind::Box;
  /// Centre of the shape in the object's frame (metres, before the object's scale).
  Vec3 center{};
  /// Box: full edge lengths (metres).
  Vec3 size{1, 1, 1};
  /// Sphere and capsule radius (metres).
  float radius = 0.5f;
  /// Capsule: total height including both caps (metres).
  float height = 2;
  /// Capsule axis in the object's frame: 0 = x, 1 = y, 2 = z.
  int direction = 1;
  /// Mesh: the collider's triangles and the count of edits made to them.
  const TriangleMesh* mesh = nullptr;
  std::uint64_t meshVersion = 0;
  bool isTrigger = false;

  bool operator==(const ColliderShape&) const = default;
};

}  // namespace openride::physics
